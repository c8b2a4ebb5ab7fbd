#include "test_support.h"

#include "driver/driver.h"

namespace zs {

void ProgramTest::SetUp() {
    drv_reset_for_tests();
}

void ProgramTest::TearDown() {
    drv_reset_for_tests();
}

}  // namespace zs
