/*
 * Keeps a bounded list of log lines in a deque, each with a local date and time prefix. Every new
 * line is passed to an optional callback, and all lines can be written to a file through
 * WriteFileReplacing.
 */
#include "ULoxelLog.h"

#include "UFileWriter.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// German short date and long time, the interface's default formats.
std::string NowText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // localtime_r fills the caller's struct, so concurrent calls do not share the static buffer
    // that localtime uses.
    localtime_r(&now, &local);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

constexpr const char* kSeparator = " : ";

}  // namespace

namespace {
TLog MakeAppLog() {
    TLog log(10240);
    log.Add("Loxel started.", TLogKind::Note);
    return log;
}
}  // namespace

TLog AppLog = MakeAppLog();

TLog::TLog(int maxLines) : maxL(maxLines) {}

void TLog::Add(const std::string& x, TLogKind kind) {
    // Drops the oldest lines before adding, so after the push the count is at most maxL - 1. With
    // 10240, that is 10239 lines.
    while (!lines.empty() && static_cast<int>(lines.size()) >= maxL - 1) {
        lines.pop_front();
    }
    lines.push_back(NowText() + kSeparator + x);
    lastKind = kind;
    if (onAdd) {
        onAdd(lines.back());
    }
}

void TLog::Clear() {
    lines.clear();
}

std::string TLog::Message(int i) const {
    const std::string& line = Line(i);
    const std::size_t sep = line.find(kSeparator);
    // Skips the three characters of kSeparator. The first occurrence is always the prefix's, since
    // the time text holds none.
    return sep == std::string::npos ? line : line.substr(sep + 3);
}

bool TLog::SaveToFile(const std::string& fn) const {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return WriteFileReplacing(fn, text).ok;
}
