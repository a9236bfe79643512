#include <algorithm>

#include "UCodePage.h"
#include "UElements.h"
#include "UFileWriter.h"
#include "UHelper.h"

namespace {

enum class TTextKind { value, name };

// A name is read up to the first blank, "/", "<", "=" or ">", and a backslash
// takes the next character literally; a name starting with a double quote
// would be taken for a value.
bool IsNameDelimiter(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '<' || c == '=' || c == '>' ||
           c == '"';
}

bool NeedsCare(char c, TTextKind kind) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\\')
        return true;
    if (kind == TTextKind::name)
        return IsNameDelimiter(c);
    return c == '&' || c == '"' || c == '\'' || c == '<' || c == '>';
}

// The reader treats a backslash as escaping the next character, so the writer
// doubles every backslash: stored paths come back unchanged, and text without
// backslashes is written exactly as before. Names (tags and attribute names)
// are written raw, except that a character the reader would end the name at
// gets a backslash before it: only damaged files hold such names, and this
// way they read back as they were instead of changing with every save.
void AppendEscapedText(std::string& s, std::string_view text, bool utf8, TTextKind kind) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!NeedsCare(c, kind)) {
            continue;
        }
        s.append(text.substr(start, i - start));
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Copy the whole run of non-ASCII bytes through the code page.
            std::size_t end = i;
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
            if (utf8) {
                s.append(text.substr(i, end - i));
            } else {
                AppendUtf8AsAnsi(s, text.substr(i, end - i));
            }
            start = end;
            i = end - 1;
            continue;
        }
        if (c == '\\' || kind == TTextKind::name) {
            s += '\\';
            s += c;
        } else {
            AppendXMLEscaped(s, text.substr(i, 1));
        }
        start = i + 1;
    }
    s.append(text.substr(start));
}

bool TreeFitsAnsi(const TElement* e) {
    if (!FitsAnsi(e->className)) {
        return false;
    }
    for (int i = 0; i < e->GetNofAttibutes(); ++i) {
        const TAttribute a = e->GetAttribute(i);
        if (!FitsAnsi(a.name) || !FitsAnsi(a.value)) {
            return false;
        }
    }
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        if (!TreeFitsAnsi(e->GetSubElement(i))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void TElement::AttributesToStream(std::string& s, bool utf8) const {
    attributes.ForEach([&](std::string_view aName, std::string_view value) {
        // A nameless attribute could not be read back (the reader drops it).
        if (value.empty() || aName.empty()) {
            return;
        }
        s += ' ';
        AppendEscapedText(s, aName, utf8, TTextKind::name);
        s += "=\"";
        AppendEscapedText(s, value, utf8, TTextKind::value);
        s += '"';
    });
}

void TElement::ToStream(std::string& s, bool utf8, int indent) const {
    s.append(static_cast<std::size_t>(std::max(indent, 0)), '\t');
    s += '<';
    AppendEscapedText(s, className, utf8, TTextKind::name);
    AttributesToStream(s, utf8);
    if (subElements.empty()) {
        s += "/>\r";
        return;
    }
    s += ">\r";
    for (const TElement* e : subElements) {
        e->ToStream(s, utf8, indent + 1);
    }
    s.append(static_cast<std::size_t>(std::max(indent, 0)), '\t');
    s += "</";
    AppendEscapedText(s, className, utf8, TTextKind::name);
    s += ">\r";
}

void TElement::WriteToStream(std::string& s, bool utf8) const {
    if (utf8) {
        s += kUtf8Header;
        s += '\r';
    }
    ToStream(s, utf8, 0);
}

std::string ElementFileBytes(const TElement* element, bool utf8) {
    // A text that Windows-1252 cannot hold would turn into question marks:
    // such a tree is written in UTF-8 instead, which every reader accepts.
    const bool asUtf8 = utf8 || !TreeFitsAnsi(element);
    std::string bytes;
    element->WriteToStream(bytes, asUtf8);
    return bytes;
}

bool SaveElementFile(const std::string& fileName, const TElement* element, bool utf8, std::string* reason) {
    if (element == nullptr) {
        return false;
    }
    const TFileWriteResult result =
        WriteFileReplacing(fileName, ElementFileBytes(element, utf8), TFileWriteOptions{.keepBackup = true});
    if (!result.ok && reason != nullptr) {
        *reason = result.reason;
    }
    return result.ok;
}
