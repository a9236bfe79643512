/*
 * Writes a static web catalogue into a folder. Export first writes the shared style sheet and
 * viewer script, then each catalogue's geometry script and one SVG drawing per listed piece. After
 * that it writes, for each language, an index page and one page per catalogue, and last three name
 * lists under "de". Page texts and manufacturer links come from "name=value" maps given to the
 * constructor or read by FromProgramFolder. Pages refer to their files by relative paths such as
 * "../json/1.0/<stem>.json", so the folder layout in Export must match PageHead, and any failed
 * write stops the export with error set.
 */
#include "UModuleListExporter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "UDefaultI3d.h"
#include "UElements.h"
#include "UFileWriter.h"
#include "UJSONExport.h"
#include "UModuleListFiles.h"
#include "UModules.h"
#include "USVGExporter.h"

namespace fs = std::filesystem;

namespace {

// Each language gets its own folder of pages below the export folder.
const char* const kLanguages[] = {"de", "en", "fr"};

// "name=value" lines into a map; lines without "=" are skipped.
std::map<std::string, std::string> NameValues(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> values;
    for (std::string line : lines) {
        // The trailing carriage return is dropped so files with CRLF line ends give clean values.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t eq = line.find('=');
        // The split is at the first "=", so "de:title=A=B" maps "de:title" to "A=B". A line
        // starting with "=" has no name and is skipped, and emplace keeps the first value when a
        // name repeats.
        if (eq != std::string::npos && eq > 0) {
            values.emplace(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return values;
}

std::vector<std::string> FileLines(const fs::path& file) {
    std::vector<std::string> lines;
    // A missing file leaves the stream failed, so the result is empty. Binary mode keeps carriage
    // returns for NameValues to remove.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    // A byte order mark belongs to no name.
    if (!lines.empty() && lines.front().starts_with("\xEF\xBB\xBF")) {
        lines.front().erase(0, 3);
    }
    return lines;
}

std::string TimeText(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // Local time as year.month.day hours:minutes:seconds; the 19 characters and the terminator fit
    // the buffer.
    std::strftime(text, sizeof text, "%Y.%m.%d %H:%M:%S", &local);
    return text;
}

// A name as a file name in a URL: letters, digits, "-", "_" and "." stay,
// everything else becomes "_".
std::string SafeFileName(const std::string& name) {
    std::string s;
    for (const char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.';
        s += keep ? c : '_';
    }
    // An empty result or one starting with "." gets a "_" prefix. Different names can map to the
    // same result ("a b" and "a_b"), and Export numbers such files apart.
    if (s.empty() || s.front() == '.') {
        s.insert(s.begin(), '_');
    }
    return s;
}

// The argument of showDetails in a double-quoted attribute: single quotes
// get a backslash, double quotes are written %22.
std::string ScriptArgument(const std::string& name) {
    // The JavaScript escaping comes first and the HTML escaping last, because the attribute is
    // decoded before the script runs. "O'Neil" becomes "O\'Neil" for the single-quoted argument;
    // HtmlEscape leaves single quotes alone, which is why they need a backslash here.
    std::string s;
    for (const char c : name) {
        if (c == '\'') {
            s += "\\'";
        } else if (c == '"') {
            s += "%22";
        } else if (c == '\\') {
            s += "\\\\";
        } else {
            s += c;
        }
    }
    return HtmlEscape(s);
}

// "%20" for blanks and the like in a link to an anchor.
std::string UrlPart(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string s;
    for (const char c : text) {
        // The cast to unsigned char keeps bytes of 128 and above from indexing kHex with a
        // negative value. Each byte is encoded separately, so UTF-8 "ä" becomes "%C3%A4" and a
        // blank becomes "%20".
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.') {
            s += c;
        } else {
            s += '%';
            s += kHex[u >> 4];
            s += kHex[u & 15];
        }
    }
    return s;
}

// The piece drawn from above as the plan draws it, as an SVG file.
std::string PieceDrawing(const std::string& moduleName, const std::string& pieceName) {
    // Builds a throwaway world holding one "RefExt" that refers to the piece by catalogue and
    // name, then renders it through the SVG exporter.
    TDefaultWorld world;
    T3dObj* obj = world.CreateIntermediate();
    std::unique_ptr<TElement> reference(CreateElement("RefExt"));
    reference->SetAttribute("refname", pieceName);
    reference->SetAttribute("mod", moduleName);
    reference->EndUpdate();
    reference->ToIntermediate(IdentityMatrix, obj);
    world.AddObject(obj);
    // A piece with nothing to draw gives an empty string, and Export then writes no picture for
    // it.
    if (world.GetAABB().empty) {
        return {};
    }
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    TSVGExporter exporter;
    exporter.Open(svg);
    world.RenderToLineExporter(&exporter);
    exporter.Close();
    svg << "\n";
    return svg.str();
}

// The presence of "hidden" alone hides a piece, whatever its value. A null module gives an empty
// list, so a catalogue page without a module has only its table headers.
std::vector<const TElement*> ListedPieces(const TElement* module) {
    std::vector<const TElement*> pieces;
    for (int i = 0; module != nullptr && i < module->GetNofSubElements(); ++i) {
        const TElement* e = module->GetSubElement(i);
        if (e->className == "Rail" && !e->HasAttribute("hidden")) {
            pieces.push_back(e);
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const TElement* a, const TElement* b) { return a->name < b->name; });
    return pieces;
}

}  // namespace

// Single quotes pass unchanged, so this is enough for double-quoted attributes and text but not
// for single-quoted strings.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ModuleListFolder(const std::string& fileNameField, const std::string& dataRoot) {
    std::string name = fileNameField;
    // "C:\Data\Rails\a.mod" with dataRoot "/srv" loses "C:\", gets forward slashes, becomes
    // "/srv/Data/Rails/a.mod" and yields "/srv/Data/Rails". A path with backslashes but no drive
    // letter only gets its slashes turned.
    const bool drive = name.size() > 2 && std::isalpha(static_cast<unsigned char>(name[0])) &&
                       name[1] == ':' && (name[2] == '\\' || name[2] == '/');
    if (drive || name.find('\\') != std::string::npos) {
        std::replace(name.begin(), name.end(), '\\', '/');
        if (drive) {
            name = (fs::path(dataRoot) / name.substr(3)).string();
        }
    }
    return fs::path(name).parent_path().string();
}

TModuleListExporter::TModuleListExporter(const std::vector<std::string>& someTexts,
                                         const std::vector<std::string>& someLinks)
    : texts(NameValues(someTexts)), links(NameValues(someLinks)) {}

TModuleListExporter TModuleListExporter::FromProgramFolder(const std::string& programFolder) {
    // Missing files give empty maps, so every text falls back to its default and no manufacturer
    // links appear.
    return TModuleListExporter(FileLines(fs::path(programFolder) / "translations.txt"),
                               FileLines(fs::path(programFolder) / "moduleinfo.txt"));
}

// The lookup key is the language, a colon and the key, for example "en:module.gauge". The value is
// returned unescaped and callers insert it as markup, so translations and defaults may contain
// entities such as "&copy;".
std::string TModuleListExporter::Text(const std::string& language, const std::string& key,
                                      const std::string& def) const {
    const auto found = texts.find(language + ":" + key);
    return found != texts.end() ? found->second : def;
}

std::string TModuleListExporter::ManufacturerLink(const std::string& manufacturer, const std::string& kind,
                                                  const std::string& language) const {
    // The language-specific key, such as "maker.web-en", is tried before "maker.web". An empty
    // value counts as missing, and the result is empty when neither key is found.
    for (const std::string& key : {manufacturer + "." + kind + "-" + language, manufacturer + "." + kind}) {
        const auto found = links.find(key);
        if (found != links.end() && !found->second.empty()) {
            return found->second;
        }
    }
    return {};
}

bool TModuleListExporter::Write(const std::string& file, const std::string& bytes, std::string& error) const {
    std::error_code ec;
    // A failure to create the folders is reported only when the write itself then fails; the
    // folder error takes precedence over the writer's reason in the message.
    fs::create_directories(fs::path(file).parent_path(), ec);
    const TFileWriteResult written = WriteFileReplacing(file, bytes);
    if (!written.ok) {
        error = file + ": " + (ec ? ec.message() : written.reason);
        return false;
    }
    return true;
}

std::string TModuleListExporter::PageHead(const std::string& language, const std::string& title,
                                          const std::string& stem) const {
    // Pages sit in a language folder one level below the export folder, hence the "../" paths. A
    // non-empty stem marks a catalogue page, which also loads the viewer and its geometry script
    // and calls load() on start.
    std::string s = "<!DOCTYPE html>\n<html lang=\"" + language + "\">\n<head>\n";
    s += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
    s += "<link rel=\"stylesheet\" type=\"text/css\" href=\"../css/style.css\">\n";
    s += "<title>" + HtmlEscape(title) + "</title>\n";
    if (!stem.empty()) {
        s += "<script type=\"text/javascript\" src=\"../scripts/rail_geometry_viewer.js\"></script>\n";
        s += "<script type=\"text/javascript\" src=\"../json/1.0/" + UrlPart(stem) + ".json\"></script>\n";
    }
    s += "</head>\n";
    s += stem.empty() ? "<body>\n" : "<body onload=\"load()\">\n";
    s += "<div id=\"blanket\" style=\"display:none\"></div>\n<div id=\"overlay\" "
         "style=\"display:none\"></div>\n";
    return s;
}

std::string TModuleListExporter::PageFoot(const std::string& language) const {
    const std::string copyright = Text(language, "copyright string", "&copy; Tarvik Software");
    const std::string contact = Text(language, "contact link", "");
    std::string s = "<div class=\"footer\">\n<p>";
    s += contact.empty() ? copyright : "<a href=\"" + HtmlEscape(contact) + "\">" + copyright + "</a>";
    // A non-zero now replaces the current time in the footer.
    s += "<br>\nLast update: " + TimeText(now != 0 ? now : std::time(nullptr)) + "</p>\n</div>\n";
    s += "</body>\n</html>\n";
    return s;
}

std::string TModuleListExporter::IndexPage(const std::string& language,
                                           const std::vector<TModuleListEntry>& catalogues) const {
    const std::string title = Text(language, "modulelist.title", "Übersicht Schienensysteme");
    std::string s = PageHead(language, title, {});
    s += "<h1>" + HtmlEscape(title) + "</h1>\n<p class=\"index\">";
    const std::string site = links.count("loxel.web") != 0 ? links.at("loxel.web") : std::string();
    if (!site.empty()) {
        s += "<a href=\"" + HtmlEscape(site) + "\">" + Text(language, "link to loxel", "LOXEL") + "</a> ";
    }
    // One letter link is written for each change of first byte. Starting from 0 ensures the first
    // entry gets one, and each letter points to the anchor of the first manufacturer in its run.
    // This relies on the list being sorted by manufacturer, which Export does.
    char previousLetter = 0;
    for (const TModuleListEntry& e : catalogues) {
        const char letter = e.manufacturer.empty() ? ' ' : e.manufacturer.front();
        if (letter != previousLetter) {
            s += "<a href=\"#" + UrlPart(e.manufacturer) + "\">" + HtmlEscape(std::string(1, letter)) +
                 "</a> ";
            previousLetter = letter;
        }
    }
    s += "</p>\n";
    // The outer loop does not advance i; the inner loop steps over the run of entries with the
    // same manufacturer, giving one table per run.
    for (std::size_t i = 0; i < catalogues.size();) {
        const std::string& manufacturer = catalogues[i].manufacturer;
        s += "<a name=\"" + UrlPart(manufacturer) + "\"></a>\n<table class=\"modulelist\">\n<caption>" +
             HtmlEscape(manufacturer) + "</caption>\n";
        for (; i < catalogues.size() && catalogues[i].manufacturer == manufacturer; ++i) {
            const TModuleListEntry& e = catalogues[i];
            // The link uses the same ModuleFileStem as the page file names Export writes, so it
            // resolves inside the language folder.
            s += "<tr><td><a href=\"" + UrlPart(ModuleFileStem(e.name)) + ".html\">" + HtmlEscape(e.name) +
                 "</a></td><td>" + HtmlEscape(e.manufacturer) + "</td><td>" + HtmlEscape(e.gauge) +
                 "</td></tr>\n";
        }
        s += "</table>\n";
    }
    return s + PageFoot(language);
}

std::string TModuleListExporter::CataloguePage(const std::string& language, const TModuleListEntry& entry,
                                               const TElement* module,
                                               const std::map<std::string, std::string>& pictures) const {
    const std::string stem = ModuleFileStem(entry.name);
    std::string s = PageHead(language, entry.name, stem);
    // The details overlay the viewer script opens on a click on a row.
    s += "<div id=\"detailsBlanket\" style=\"display:none\" onclick=\"hideDetails()\"></div>\n";
    s += "<div id=\"detailsOverlay\" style=\"display:none\">\n<h2 id=\"railName\"></h2>\n";
    s += "<button type=\"button\" onclick=\"hideDetails()\">&times;</button>\n";
    s += "<p>" +
         Text(language, "data disclaimer",
              "Angaben wo vorhanden nach Hersteller Angaben, ansonsten gemessen/konstruiert.") +
         "</p>\n";
    s += "<p><button type=\"button\" onclick=\"rotateConnector()\">" +
         Text(language, "rotate button text", "Anschluss wechseln") + "</button></p>\n";
    s += "<p>" +
         Text(language, "click path", "Klicken Sie auf ein Teil-Element um mehr Informationen zu erhalten.") +
         "</p>\n";
    s += "<p id=\"arcError\" class=\"note\" style=\"display:none\">" +
         Text(language, "arc error",
              "Ihr Browser zeichnet Bögen fehlerhaft; die Darstellung kann abweichen.") +
         "</p>\n";
    s += "<div id=\"canvas\"></div>\n<p id=\"pathInfo\"></p>\n</div>\n";

    s += "<p><a href=\"index.html\">" + Text(language, "to module list", "&larr; Modul-Liste") + "</a></p>\n";
    s += "<h1>" + HtmlEscape(entry.name) + "</h1>\n";
    s += "<p class=\"subtitle\">" + Text(language, "module page subtitle", "Schienendatenbank (Auszug)") +
         "</p>\n";
    s += "<table class=\"moduleinfo\">\n";
    s += "<tr><th>" + Text(language, "module.name", "Modul Name") + "</th><td>" + HtmlEscape(entry.name) +
         "</td></tr>\n";
    std::string manufacturer = HtmlEscape(entry.manufacturer);
    // The escaped manufacturer becomes a link when a web address is known, and a second link is
    // appended when an encyclopedia address is known.
    const std::string web = ManufacturerLink(entry.manufacturer, "web", language);
    if (!web.empty()) {
        manufacturer = "<a href=\"" + HtmlEscape(web) + "\">" + manufacturer + "</a>";
    }
    const std::string wikipedia = ManufacturerLink(entry.manufacturer, "wikipedia", language);
    if (!wikipedia.empty()) {
        manufacturer += " (<a href=\"" + HtmlEscape(wikipedia) + "\">Wikipedia</a>)";
    }
    s += "<tr><th>" + Text(language, "module.manufacturer", "Hersteller") + "</th><td>" + manufacturer +
         "</td></tr>\n";
    s += "<tr><th>" + Text(language, "module.gauge", "Spur") + "</th><td>" + HtmlEscape(entry.gauge) +
         "</td></tr>\n";
    s += "<tr><th>" + Text(language, "module.filename", "Dateiname in Loxel") + "</th><td>" +
         HtmlEscape(fs::path(entry.filename).filename().string()) + "</td></tr>\n";
    s += "</table>\n";
    s += "<p>" + Text(language, "click element", "Klicken Sie auf eine Schiene für Geometrie-Details.") +
         "</p>\n";
    s += "<table class=\"elements\">\n<tr>";
    const std::pair<const char*, const char*> headers[] = {
        {"element.name", "Name"},     {"element.display", "Darstellung"}, {"element.length", "Länge"},
        {"element.radius", "Radius"}, {"element.angle", "Winkel"},        {"element.comment", "Bemerkung"}};
    for (const auto& [key, def] : headers) {
        s += "<th>" + Text(language, key, def) + "</th>";
    }
    s += "</tr>\n";
    for (const TElement* piece : ListedPieces(module)) {
        std::string description;
        GetRemark(language, piece, description);
        const auto picture = pictures.find(piece->name);
        // pictures maps piece names to SVG file names in "../pictures/<stem>/"; a piece without
        // one gets an empty cell.
        const std::string drawing = picture == pictures.end()
                                        ? std::string()
                                        : "<img src=\"../pictures/" + UrlPart(stem) + "/" +
                                              UrlPart(picture->second) + "\" alt=\"" +
                                              HtmlEscape(piece->name) + "\">";
        // The piece name is escaped separately for each place it appears: HtmlEscape for the id
        // and the cells, ScriptArgument for the script string. By the header order, info1 fills
        // the length column, info0 the radius and info2 the angle.
        s += "<tr id=\"" + HtmlEscape(piece->name) + "\" onclick=\"showDetails('" +
             ScriptArgument(piece->name) + "')\"><td>" + HtmlEscape(piece->name) + "</td><td>" + drawing +
             "</td><td>" + HtmlEscape(piece->GetAttributeValue("info1")) + "</td><td>" +
             HtmlEscape(piece->GetAttributeValue("info0")) + "</td><td>" +
             HtmlEscape(piece->GetAttributeValue("info2")) + "</td><td>" + HtmlEscape(description) +
             "</td></tr>\n";
    }
    s += "</table>\n";
    // The manufacturer is compared in lower case, so the shop note appears however its name is
    // capitalised.
    std::string maker = entry.manufacturer;
    std::transform(maker.begin(), maker.end(), maker.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (maker == "tarvik") {
        s += "<p class=\"shop\">" + Text(language, "where to buy", "Erhältlich direkt bei Tarvik Software.") +
             "</p>\n";
    }
    return s + PageFoot(language);
}

bool TModuleListExporter::Export(const std::string& folder, std::vector<TModuleListEntry> catalogues,
                                 TModuleFinder findModule, std::string& error) {
    const fs::path root(folder);
    // Entries are sorted by manufacturer, then by name, which IndexPage needs for its letter links
    // and its grouped tables.
    std::stable_sort(
        catalogues.begin(), catalogues.end(), [](const TModuleListEntry& a, const TModuleListEntry& b) {
            return a.manufacturer != b.manufacturer ? a.manufacturer < b.manufacturer : a.name < b.name;
        });
    // The sets are cleared so each call lists only the catalogues of this export.
    moduleNames.clear();
    remarks.clear();
    longNames.clear();
    if (!Write((root / "css" / "style.css").string(), ModuleListStyleSheet(), error) ||
        !Write((root / "scripts" / "rail_geometry_viewer.js").string(), RailGeometryViewerScript(), error)) {
        return false;
    }
    // The drawings and geometry files do not depend on the language.
    std::map<std::string, std::map<std::string, std::string>> pictures;
    for (const TModuleListEntry& entry : catalogues) {
        const TElement* module = findModule(entry.name);
        const std::string stem = ModuleFileStem(entry.name);
        moduleNames.insert(entry.name);
        // A catalogue whose module is not found is still listed and gets pages, but no geometry
        // script and no pictures.
        if (module == nullptr) {
            continue;
        }
        if (!Write((root / "json" / "1.0" / (stem + ".json")).string(), ModuleGeometryScript(module),
                   error)) {
            return false;
        }
        std::set<std::string> usedFiles;
        for (const TElement* piece : ListedPieces(module)) {
            const std::string remark = piece->GetAttributeValue("remark");
            if (!remark.empty()) {
                remarks.insert(remark);
            }
            // The text after the first blank of a piece name counts as its long name: "A12 long
            // curve" adds "long curve". A name ending in its first blank adds nothing.
            const std::size_t blank = piece->name.find(' ');
            if (blank != std::string::npos && blank + 1 < piece->name.size()) {
                longNames.insert(piece->name.substr(blank + 1));
            }
            const std::string svg = PieceDrawing(entry.name, piece->name);
            if (svg.empty()) {
                continue;
            }
            std::string file = SafeFileName(piece->name);
            // usedFiles is kept per catalogue because each catalogue has its own picture folder.
            // If "a b" and "a_b" both become "a_b", the second is written as "a_b-2.svg" and a
            // third as "a_b-3.svg".
            for (int n = 2; usedFiles.count(file + ".svg") != 0; ++n) {
                file = SafeFileName(piece->name) + "-" + std::to_string(n);
            }
            file += ".svg";
            usedFiles.insert(file);
            if (!Write((root / "pictures" / stem / file).string(), svg, error)) {
                return false;
            }
            pictures[entry.name][piece->name] = file;
        }
    }
    // Each language rewrites every page, while the drawings from the loop above are shared by all
    // languages.
    for (const char* language : kLanguages) {
        const fs::path pages = root / language;
        if (!Write((pages / "index.html").string(), IndexPage(language, catalogues), error)) {
            return false;
        }
        for (const TModuleListEntry& entry : catalogues) {
            // operator[] gives an empty map for a catalogue without pictures, so its page just has
            // empty drawing cells.
            const std::string page =
                CataloguePage(language, entry, findModule(entry.name), pictures[entry.name]);
            if (!Write((pages / (ModuleFileStem(entry.name) + ".html")).string(), page, error)) {
                return false;
            }
        }
    }
    // The sets are already sorted and free of duplicates; each name ends with a newline.
    const auto lines = [](const std::set<std::string>& names) {
        std::string s;
        for (const std::string& n : names) {
            s += n + "\n";
        }
        return s;
    };
    // The three lists are written only to the "de" folder, and && stops at the first failed write,
    // leaving error set by it.
    return Write((root / "de" / "modules.txt").string(), lines(moduleNames), error) &&
           Write((root / "de" / "remarks.txt").string(), lines(remarks), error) &&
           Write((root / "de" / "longnames.txt").string(), lines(longNames), error);
}
