/*
 * Builds the geometry script of one catalogue: ModuleGeometryScript takes the root's "Rail"
 * children sorted by name, and for each piece WritePaths, WriteConnectors and WriteDecoration
 * append their sections to one shared output string at fixed tab depths. SegmentText turns a
 * single segment or polygon element into an object literal, and every number on the way passes
 * through JsonNumber, JsonPosition or JsonDirection. Keys are written without quotes and the text
 * starts with an assignment, so the result is a JavaScript script rather than strict JSON. The
 * sections of a piece must be written in this order, because only the decoration list closes
 * without a trailing comma.
 */
#include "UJSONExport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "UElements.h"
#include "ULineExporter.h"

namespace {

std::string Tabs(int n) {
    return std::string(static_cast<std::size_t>(n), '\t');
}

// Only direct children are searched, never grandchildren, and they are returned in document order.
std::vector<const TElement*> ChildrenOf(const TElement* e, const char* className) {
    std::vector<const TElement*> children;
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        if (e->GetSubElement(i)->className == className) {
            children.push_back(e->GetSubElement(i));
        }
    }
    return children;
}

// def is used only when the attribute is absent; a present but malformed value still goes to
// StrToVector3d.
TVector3d VectorOf(const TElement* e, const char* attribute, const TVector3d& def) {
    return e->HasAttribute(attribute) ? StrToVector3d(e->GetAttributeValue(attribute)) : def;
}

// A missing or unparsable attribute yields 0.
double NumberOf(const TElement* e, const char* attribute) {
    return StrToFloatDefault(e->GetAttributeValue(attribute), 0);
}

// Only the exact text "true" counts, so "True" or "1" give false.
bool FlagOf(const TElement* e, const char* attribute) {
    return e->GetAttributeValue(attribute) == "true";
}

// Placement defaults to the origin and the x axis. "LSeg" writes its length from "len"; "CSeg"
// writes its radius from "rad" and its arc from "arc". Any other class, including "Polygon", is
// written as a polygon.
std::string SegmentText(const TElement* segment) {
    const std::string pos = JsonPosition(VectorOf(segment, "pos", {}));
    const std::string dir = JsonDirection(VectorOf(segment, "dir", {1, 0, 0}));
    if (segment->className == "LSeg") {
        return "{ kind:\"lseg\", pos:[" + pos + "], dir:[" + dir +
               "], l:" + JsonNumber(NumberOf(segment, "len")) + " }";
    }
    if (segment->className == "CSeg") {
        return "{ kind:\"cseg\", pos:[" + pos + "], dir:[" + dir +
               "], r:" + JsonNumber(NumberOf(segment, "rad")) +
               ", a:" + JsonNumber(NumberOf(segment, "arc")) + " }";
    }
    // A polygon: its placement, its flags and its points.
    std::string text = "{ kind:\"poly\", pos:[" + pos + "], dir:[" + dir + "], ";
    // Each flag is written only when set, so a false flag and a missing flag give the same text.
    if (FlagOf(segment, "closed")) {
        text += "closed:true, ";
    }
    if (FlagOf(segment, "filled")) {
        text += "filled:true, ";
    }
    if (FlagOf(segment, "meter")) {
        text += "meter:true, ";
    }
    if (FlagOf(segment, "table")) {
        // The "table" flag does not appear itself; it adds a thickness taken from "height".
        text += "thickness:" + JsonNumber(NumberOf(segment, "height")) + ", ";
    }
    text += "points:[";
    bool first = true;
    for (int i = 0; i < segment->GetNofSubElements(); ++i) {
        const TElement* point = segment->GetSubElement(i);
        // Every sub-element with a "pos" counts as a point, whatever its class.
        if (!point->HasAttribute("pos")) {
            continue;
        }
        // The comma goes before every point but the first. Points (1,0,2) and (3,0,4) give "[1.0,
        // 2.0],[3.0, 4.0]".
        text += (first ? "[" : ",[") + JsonPosition(VectorOf(point, "pos", {})) + "]";
        first = false;
    }
    return text + "] }";
}

// Writes the piece's "Path" children with their name and their "a" and "b" attributes, then their
// straight and arc segments.
void WritePaths(std::string& out, const TElement* piece) {
    out += Tabs(3) + "paths : [ \n";
    const std::vector<const TElement*> paths = ChildrenOf(piece, "Path");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const TElement* path = paths[i];
        out += Tabs(4) + "{\n";
        out += Tabs(5) + "name : " + JsonQuoted(path->name) +
               ", a : " + JsonQuoted(path->GetAttributeValue("a")) +
               ", b : " + JsonQuoted(path->GetAttributeValue("b")) + ", \n";
        out += Tabs(5) + "path : [\n";
        // The segments are collected first so the loop below knows which one is last and can leave
        // out its comma; polygons and other children of a path are dropped here.
        std::vector<const TElement*> segments;
        for (int s = 0; s < path->GetNofSubElements(); ++s) {
            const TElement* segment = path->GetSubElement(s);
            if (segment->className == "LSeg" || segment->className == "CSeg") {
                segments.push_back(segment);
            }
        }
        for (std::size_t s = 0; s < segments.size(); ++s) {
            out += Tabs(6) + SegmentText(segments[s]) + (s + 1 < segments.size() ? "," : "") + "\n";
        }
        out += Tabs(5) + "]\n";
        out += Tabs(4) + (i + 1 < paths.size() ? "},\r\n" : "}\n");
    }
    out += Tabs(3) + "],\n";
}

// Connectors get the same default direction as segments, the x axis, when "dir" is missing.
void WriteConnectors(std::string& out, const TElement* piece) {
    out += Tabs(3) + "connectors : [ \n";
    const std::vector<const TElement*> connectors = ChildrenOf(piece, "Connector");
    for (std::size_t i = 0; i < connectors.size(); ++i) {
        const TElement* c = connectors[i];
        out += Tabs(4) + "{\n";
        out += Tabs(5) + "name : " + JsonQuoted(c->name) + ", \n";
        out += Tabs(5) + "pos : [ " + JsonPosition(VectorOf(c, "pos", {})) + "],\n";
        out += Tabs(5) + "dir : [ " + JsonDirection(VectorOf(c, "dir", {1, 0, 0})) + "]\n";
        out += Tabs(4) + (i + 1 < connectors.size() ? "},\r\n" : "}\n");
    }
    out += Tabs(3) + "],\n";
}

// Only direct "LSeg", "CSeg" and "Polygon" children of the piece are drawn, in document order;
// segments nested in paths do not appear here.
void WriteDecoration(std::string& out, const TElement* piece) {
    out += Tabs(3) + "decoration : [\n";
    bool first = true;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* e = piece->GetSubElement(i);
        if (e->className != "LSeg" && e->className != "CSeg" && e->className != "Polygon") {
            continue;
        }
        // The separator goes before each entry after the first, so the list never ends with a
        // comma.
        if (!first) {
            out += "\n,\n";
        }
        out += Tabs(4) + SegmentText(e);
        first = false;
    }
    // The closing bracket carries no comma because decoration is the last section of a piece.
    out += (first ? "" : "\n") + std::string("]\n");
}

}  // namespace

std::string JsonNumber(double v) {
    // Tiny values, NaN and infinities become 0. Any value that would round to "-0.000" has a
    // magnitude below 0.0005, so a negative zero is never written.
    if (std::fabs(v) < 0.001 || !std::isfinite(v)) {
        v = 0;
    }
    std::string s = FloatToStrFixed(v, 3);
    // At most two zeros go, and the size guard keeps at least one character: "0.000" becomes
    // "0.0", "1.500" becomes "1.5" and "2.125" stays.
    for (int i = 0; i < 2 && s.size() > 1 && s.back() == '0'; ++i) {
        s.pop_back();
    }
    return s;
}

std::string JsonPosition(const TVector3d& p) {
    // The order is x, z, then y: (3, 0, 4) gives "3.0, 4.0" and (3, 1.5, 4) gives "3.0, 4.0, 1.5".
    std::string s = JsonNumber(p.x) + ", " + JsonNumber(p.z);
    if (p.y != 0) {
        s += ", " + JsonNumber(p.y);
    }
    return s;
}

std::string JsonDirection(TVector3d d) {
    // Only an exact ±1 clears the other components, checked x first, then y, then z. (1, 1e-17, 0)
    // is written as "1, 0", while 0.9999 is left untouched.
    if (std::fabs(d.x) == 1) {
        d.y = d.z = 0;
    } else if (std::fabs(d.y) == 1) {
        d.x = d.z = 0;
    } else if (std::fabs(d.z) == 1) {
        d.x = d.y = 0;
    }
    std::string s = FloatToStrG(d.x) + ", " + FloatToStrG(d.z);
    if (d.y != 0) {
        s += ", " + FloatToStrG(d.y);
    }
    return s;
}

std::string JsonQuoted(const std::string& name) {
    std::string s = "\"";
    for (const char c : name) {
        // Only these three characters are escaped; every other byte is copied unchanged.
        if (c == '"' || c == '\\' || c == '\'') {
            s += '\\';
        }
        s += c;
    }
    return s + "\"";
}

// Only ASCII A–Z is lowered and bytes above 127 are copied. "My Track/H0" becomes "my_track_h0",
// and an empty name gives an empty stem.
std::string ModuleFileStem(const std::string& moduleName) {
    std::string stem;
    for (const char c : moduleName) {
        const auto u = static_cast<unsigned char>(c);
        // A separator in a catalogue's name must not lead out of the folder.
        if (u <= 32 || c == '/' || c == '\\') {
            stem += '_';
        } else if (c >= 'A' && c <= 'Z') {
            stem += static_cast<char>(c - 'A' + 'a');
        } else {
            stem += c;
        }
    }
    // "." and ".." become "_." and "_..", so a stem never names the current or parent folder.
    if (stem == "." || stem == "..") {
        stem.insert(stem.begin(), '_');
    }
    return stem;
}

// The page loads this text as a script that sets "module". The name line is not indented, and the
// last piece closes without a comma.
std::string ModuleGeometryScript(const TElement* module) {
    std::string out = "module = {\n";
    out += "name : " + JsonQuoted(module->name) + ",\n";
    out += Tabs(1) + "rails : {\n";
    std::vector<const TElement*> pieces = ChildrenOf(module, "Rail");
    // The stable sort keeps document order among pieces of equal name.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const TElement* a, const TElement* b) { return a->name < b->name; });
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        out += Tabs(2) + JsonQuoted(pieces[i]->name) + " : {\n";
        WritePaths(out, pieces[i]);
        WriteConnectors(out, pieces[i]);
        WriteDecoration(out, pieces[i]);
        out += Tabs(2) + (i + 1 < pieces.size() ? "},\n" : "}\n");
    }
    out += Tabs(1) + "}\n";
    out += "};\n";
    return out;
}
