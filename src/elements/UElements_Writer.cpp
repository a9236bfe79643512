#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "UCodePage.h"
#include "UElements.h"
#include "UHelper.h"

namespace {

bool NeedsCare(char c) {
    return static_cast<unsigned char>(c) >= 0x80 || c == '&' || c == '"' || c == '\'' || c == '<' ||
           c == '>' || c == '\\';
}

// The reader treats a backslash as escaping the next character, so the writer
// doubles every backslash: stored paths come back unchanged, and text without
// backslashes is written exactly as before.
void AppendEscapedText(std::string& s, std::string_view text, bool utf8, bool escapeEntities) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!NeedsCare(c)) {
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
        if (c == '\\') {
            s += "\\\\";
        } else if (escapeEntities) {
            AppendXMLEscaped(s, text.substr(i, 1));
        } else {
            s += c;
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

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
    }
    if (::close(fd) != 0) {
        ok = false;
    }
    return ok;
}

std::string TemporaryNameBeside(const std::string& fileName) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string candidate = fileName + ".~" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

void TElement::AttributesToStream(std::string& s, bool utf8) const {
    for (const TAttribute& a : attributes) {
        if (a.value.empty()) {
            continue;
        }
        s += ' ';
        AppendEscapedText(s, a.name, utf8, false);
        s += "=\"";
        AppendEscapedText(s, a.value, utf8, true);
        s += '"';
    }
}

void TElement::ToStream(std::string& s, bool utf8, int indent) const {
    s.append(static_cast<std::size_t>(std::max(indent, 0)), '\t');
    s += '<';
    AppendEscapedText(s, className, utf8, false);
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
    AppendEscapedText(s, className, utf8, false);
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

bool SaveElementFile(const std::string& fileName, const TElement* element, bool utf8) {
    namespace fs = std::filesystem;
    if (element == nullptr) {
        return false;
    }
    const std::string bytes = ElementFileBytes(element, utf8);
    const std::string temporary = TemporaryNameBeside(fileName);
    if (temporary.empty() || !WriteWholeFile(temporary, bytes)) {
        std::error_code ignored;
        if (!temporary.empty()) fs::remove(temporary, ignored);
        return false;
    }
    std::error_code ec;
    if (fs::exists(fileName, ec)) {
        const std::string backup = fileName + ".bak";
        fs::remove(backup, ec);
        fs::rename(fileName, backup, ec);
        if (ec) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, fileName, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        if (!fs::exists(fileName, ignored)) {
            fs::rename(fileName + ".bak", fileName, ignored);
        }
        return false;
    }
    return true;
}
