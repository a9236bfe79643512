/*
 * Catches C++ exceptions that escape event delivery in notify, turns the exception's dynamic type
 * into a readable name and hands both to ReportUnhandledError. That function counts the error,
 * logs it and shows it, switching the optional picture callback on before the message box and off
 * after it.
 */
#include "UApplication.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "USettings.h"

std::function<void(bool visible)> TLoxelApplication::showExceptionPicture;

namespace {

// __cxa_demangle returns a malloc'd buffer, which the unique_ptr frees with std::free, and sets
// status 0 on success; on any failure the raw mangled name is returned instead.
std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

}  // namespace

TLoxelApplication::TLoxelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TLoxelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportUnhandledError(ReadableTypeName(typeid(error)), error.what());
    } catch (...) {
        ReportUnhandledError("unknown", "an error without description");
    }
    // Reached only after a caught exception, so the event counts as not handled.
    return false;
}

void ReportUnhandledError(const std::string& className, const std::string& message) {
    LocalRegistry->SetIntValue("Basic.NofException",
                               LocalRegistry->GetIntValueDef("Basic.NofException", 0) + 1);
    AppLog.Add("Exception : " + className + " (" + message + ") ");
    if (TLoxelApplication::showExceptionPicture) {
        TLoxelApplication::showExceptionPicture(true);
    }
    ShowError(message);
    if (TLoxelApplication::showExceptionPicture) {
        TLoxelApplication::showExceptionPicture(false);
    }
}
