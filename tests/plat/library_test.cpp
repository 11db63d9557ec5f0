/*
 * Checks the Windows-style calls for loading libraries and for system state on top of the
 * platform's own loader.
 */
#include <gtest/gtest.h>

#include "plat/library.h"
#include "plat/system.h"

TEST(Libraries, LoadByNameAndFindTheirEntries) {
    PlatLibrary libm = LoadLibrary("libm.so.6");
    ASSERT_NE(libm, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(libm, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    // A name the library does not export gives null, even though the library itself is loaded.
    EXPECT_EQ(GetProcAddress(libm, "Ctl3dRegister"), nullptr);
    FreeLibrary(libm);
}

TEST(Libraries, AMissingLibraryFailsQuietly) {
    testing::internal::CaptureStderr();
    PlatLibrary ctl3d = LoadLibrary("ctl3d.dll");
    EXPECT_EQ(ctl3d, nullptr);
    // A null handle from the failed load must be accepted here and by FreeLibrary.
    EXPECT_EQ(GetProcAddress(ctl3d, "Ctl3dRegister"), nullptr);
    FreeLibrary(ctl3d);
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SystemState, ErrorModeIsKeptAndResourcesAreAlwaysFree) {
    uint32_t before = SetErrorMode(0x8000);
    // Each call returns the mode set before it, so restoring the old mode reveals the one just
    // set.
    EXPECT_EQ(SetErrorMode(before), 0x8000u);
    for (uint32_t kind : {0u, 1u, 2u}) EXPECT_EQ(GetFreeSystemResources(kind), 100u);
}
