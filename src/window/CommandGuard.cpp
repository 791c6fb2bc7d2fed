/*
 * Runs a command, catching any std::exception it throws and handing its message, completed by
 * WithFullStop, to the error callback.
 */
#include "window/CommandGuard.h"

#include "files/PlatformErrors.h"

#include <exception>

namespace sveltra {

bool RunCommand(const std::function<void()>& command, const std::function<void(const std::string& text)>& showError)
{
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        showError(WithFullStop(error.what()));
        return false;
    }
}

} // namespace sveltra
