// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

/** The values by which hosts know the plug-in. The build passes the same values to the
    framework's format wrappers (CMakeLists.txt); a test checks that the two agree. */
namespace Identity
{
inline constexpr const char* name = "KAVRO";
inline constexpr const char* description = "KAVRO";
inline constexpr const char* manufacturer = "Fenrothalume";
inline constexpr const char* bundleId = "com.fenrothalume.kavro";
inline constexpr const char* version = "1.1.2";
inline constexpr int versionCode = 0x10102;
inline constexpr const char* manufacturerCode = "Fnrt";
inline constexpr const char* pluginCode = "Kvro";

/** Root tag of the session state, and the parameter tree's state type. */
inline constexpr const char* stateType = "KAVRO";
} // namespace Identity
