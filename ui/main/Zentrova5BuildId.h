#pragma once

// The build the splash screen shows, crash reports carry and saved projects
// name in VEXBUILD.
inline constexpr char kZentrova5BuildId[] = "25.0905.165.111";
