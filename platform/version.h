// version.h — which stub this build is for. Every core source sees kVersion;
// the build passes VIEWER_VERSION=110 or 130 (one configuration per build).
#pragma once

#if !defined(VIEWER_VERSION)
#error "VIEWER_VERSION is not set: build for 110 or 130"
#endif

constexpr int kVersion = VIEWER_VERSION;
static_assert(kVersion == 110 || kVersion == 130, "VIEWER_VERSION must be 110 or 130");

// The viewer's short texts end like the document lines of their version.
constexpr char kLineEnd = (kVersion == 110) ? '\r' : '\0';
