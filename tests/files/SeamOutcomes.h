#pragma once
// What a call of the file seam answered, as a word for the tables of the
// seam's tests on each system.

#include "files/SystemFiles.h"

#include <string>

namespace sveltra::test {

inline std::string KindName(os::ErrorKind kind)
{
    using os::ErrorKind;
    switch (kind) {
    case ErrorKind::None: return "ok";
    case ErrorKind::NotFound: return "NotFound";
    case ErrorKind::Exists: return "Exists";
    case ErrorKind::IsLink: return "IsLink";
    case ErrorKind::NotFolder: return "NotFolder";
    case ErrorKind::IsFolder: return "IsFolder";
    case ErrorKind::AccessDenied: return "AccessDenied";
    case ErrorKind::NotSupported: return "NotSupported";
    case ErrorKind::NoSpace: return "NoSpace";
    case ErrorKind::TooLarge: return "TooLarge";
    case ErrorKind::ShortRead: return "ShortRead";
    case ErrorKind::InUse: return "InUse";
    case ErrorKind::Outside: return "Outside";
    case ErrorKind::Other: return "Other";
    }
    return "?";
}

template <typename T>
std::string Outcome(const os::Result<T>& result)
{
    return KindName(result.kind());
}
inline std::string Outcome(const os::IoStatus& status) { return KindName(status.kind); }

} // namespace sveltra::test
