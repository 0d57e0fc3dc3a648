// Tests that need what the web build's runtime cannot give (fork, FIFOs, file locks between
// processes, threads, gtest's capture of the standard streams) skip themselves there, and
// say why: FF_SKIP_ON_WEB("why") as a test's first statement. Elsewhere it does nothing.
#pragma once

#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#define FF_SKIP_ON_WEB(reason) GTEST_SKIP() << "not on the web: " << reason
#else
#define FF_SKIP_ON_WEB(reason) static_cast<void>(0)
#endif
