#include "tests/support/permissionoverride.h"

#include <optional>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Reading and searching any folder, and reading or writing any file.
constexpr unsigned OverrideBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

using Capabilities = __user_cap_data_struct[_LINUX_CAPABILITY_U32S_3];

bool readCapabilities(Capabilities &data)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(Capabilities &data)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Clears the override from the effective set, and from the inheritable set too where asked;
// the permitted set keeps it, so that it can be taken back. Returns the effective bits cleared,
// or nothing on failure.
std::optional<unsigned> clearOverride(bool inheritableToo)
{
    Capabilities data{};
    if (!readCapabilities(data))
        return std::nullopt;
    const unsigned cleared = data[0].effective & OverrideBits;
    data[0].effective &= ~OverrideBits;
    if (inheritableToo)
        data[0].inheritable &= ~OverrideBits;
    if (!writeCapabilities(data))
        return std::nullopt;
    return cleared;
}
} // namespace

WithoutPermissionOverride::WithoutPermissionOverride()
{
    if (::geteuid() != 0) {
        m_holds = true;
        return;
    }
    const std::optional<unsigned> cleared = clearOverride(false);
    m_dropped = cleared.value_or(0);
    m_holds = cleared.has_value();
}

WithoutPermissionOverride::~WithoutPermissionOverride()
{
    if (!m_dropped)
        return;
    Capabilities data{};
    if (readCapabilities(data)) {
        data[0].effective |= m_dropped;
        writeCapabilities(data);
    }
}

bool dropPermissionOverrideForExec()
{
    if (::geteuid() != 0)
        return true;
    // A program the superuser starts gets every capability of the bounding set, and those of
    // the inheritable set, so both lose the override.
    return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
           ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0 &&
           clearOverride(true).has_value();
}
