/*
 * Checks the default values of the params and area1 records, the antenna-selected accessors on
 * params and the fixed-width text helpers; every test starts from a default-constructed record, so
 * a change to any initial value must be matched here.
 */
#include "first_pass/common/params.hpp"

#include <gtest/gtest.h>

#include "foundation/errors.hpp"

namespace eyewall::first_pass {
namespace {

TEST(ParamsRecord, StartsWithTheFirstPassInitialValues) {
    const params p;
    EXPECT_EQ(p.ROTATION, 0.0f);
    EXPECT_EQ(p.TILT, 0.0f);
    EXPECT_EQ(p.HTBB, -99.0f);
    EXPECT_EQ(p.DBB, 2.0f);
    EXPECT_EQ(p.NOISE, -99.0f);
    EXPECT_EQ(p.SWTHRESH, 99.0f);
    EXPECT_EQ(p.DBZRS, -99.0f);
    EXPECT_EQ(p.IBST[0], 0);
    EXPECT_EQ(p.IBST[1], 0);
    EXPECT_EQ(p.INOB[1], 0);
    EXPECT_EQ(p.IANT, 1);
    EXPECT_EQ(p.VNYQ, 12.8f);
    EXPECT_EQ(p.IRSW, 0);
    EXPECT_EQ(p.MAXBINS, 2048);
    EXPECT_EQ(p.DBZSLOPE, 1.0f);
    EXPECT_EQ(p.DBZCOR, 0.0f);
    EXPECT_EQ(p.IUNFOLDFLAG, 0);
    EXPECT_EQ(p.IATTEN, 0);
    EXPECT_EQ(p.IMOTION, 1);
    EXPECT_EQ(p.ISURFCUT, 0);
    EXPECT_EQ(p.INEARSFC, 0);
    EXPECT_EQ(p.spare32, 1);
}

TEST(Area1Record, StartsWithTheFirstPassInitialValues) {
    const area1 a;
    // Text fields start as zero bytes, not blanks; only assign_text pads with blanks.
    EXPECT_EQ(text_of(a.operator_), std::string(12, '\0'));
    EXPECT_EQ(text_of(a.fltid), std::string(8, '\0'));
    EXPECT_EQ(a.iraystat, kRayGood);
    EXPECT_EQ(a.spare8, 5);
    EXPECT_EQ(a.lpr, 0);  // standard error until the job file's first lines are read
    EXPECT_EQ(a.lunr, 0);
    EXPECT_EQ(a.VT, 'N');
    EXPECT_EQ(a.iram, 'N');
}

// IANT counts from 1: IANT 1 reads element 0 and IANT 2 reads element 1, while IANT 3 is refused
// with InputError.
TEST(ParamsRecord, OnlyElementOneOfTheAntennaArraysIsUsed) {
    params p;
    p.IBST[0] = 3;
    p.INOB[0] = 17;
    EXPECT_EQ(p.ibst_of_antenna(), 3);
    EXPECT_EQ(p.inob_of_antenna(), 17);
    p.IANT = 2;  // element 2 left unset stays 0
    EXPECT_EQ(p.ibst_of_antenna(), 0);
    p.IANT = 3;
    EXPECT_THROW(p.ibst_of_antenna(), InputError);
}

TEST(Area1Record, TextFieldsAreCutAndBlankPadded) {
    area1 a;
    // fltid holds 8 characters, so the input is cut after the eighth; operator_ holds 12, so six
    // blanks follow the six letters.
    assign_text(a.fltid, "090823H1 extra");
    EXPECT_EQ(text_of(a.fltid), "090823H1");
    assign_text(a.operator_, "raycor");
    EXPECT_EQ(text_of(a.operator_), "raycor      ");
}

}  // namespace
}  // namespace eyewall::first_pass
