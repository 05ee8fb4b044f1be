// base/version.h - the driver's identity text and platform name.
#pragma once

// The version of the driver, without the product name.
constexpr const char DRIVER_VERSION[] = "v3.1-kr4.002w";

// The platform name shown in messages and in the predefined macro
// __ARCH__; it is part of the driver's published identity and stays as it
// is whatever the host.
constexpr const char DRIVER_ARCH[] = "Microsoft Windows NT";

// Fills buf with the identity text "Kestrin <version>"; returns buf.
char* get_version(char* buf, int size);
