// The queries a binding has sent: an answer counts once, and only for a
// query of its slot with its name and request id.

#include "CPendingQueries.h"

#include <gtest/gtest.h>

#include <string>

TEST(PendingQueries, AnAnswerMatchesOneQueryOnce)
{
	CPendingQueries queries;
	ASSERT_TRUE(queries.Init(4));
	queries.Asked(1, "gl_monolights", 8);
	queries.Asked(1, "ex_interp", 1);
	queries.Asked(2, "gl_monolights", 8);

	EXPECT_FALSE(queries.Answered(1, "gl_monolights", 7)) << "another request id";
	EXPECT_FALSE(queries.Answered(1, "GL_MONOLIGHTS", 8)) << "another name";
	EXPECT_FALSE(queries.Answered(3, "gl_monolights", 8)) << "another slot";
	EXPECT_FALSE(queries.Answered(0, "gl_monolights", 8));
	EXPECT_FALSE(queries.Answered(5, "gl_monolights", 8));
	EXPECT_TRUE(queries.Answered(1, "gl_monolights", 8));
	EXPECT_FALSE(queries.Answered(1, "gl_monolights", 8)) << "a second answer";
	EXPECT_TRUE(queries.Answered(1, "ex_interp", 1));

	// Asked twice, answerable once.
	queries.Asked(1, "texgamma", 13);
	queries.Asked(1, "texgamma", 13);
	EXPECT_TRUE(queries.Answered(1, "texgamma", 13));
	EXPECT_FALSE(queries.Answered(1, "texgamma", 13));

	// A leaving client takes his queries with him.
	queries.ForgetSlot(2);
	EXPECT_FALSE(queries.Answered(2, "gl_monolights", 8));
}

TEST(PendingQueries, AFullSlotGivesUpItsOldestQuery)
{
	CPendingQueries queries;
	ASSERT_TRUE(queries.Init(1));
	for (int i = 0; i <= CPendingQueries::SLOT_QUERIES; i++)
		queries.Asked(1, "cvar", i);
	EXPECT_FALSE(queries.Answered(1, "cvar", 0)) << "the oldest went";
	for (int i = 1; i <= CPendingQueries::SLOT_QUERIES; i++)
		EXPECT_TRUE(queries.Answered(1, "cvar", i)) << i;

	// A name too long to keep whole is never matched.
	std::string longName(CPendingQueries::NAME_SIZE, 'x');
	queries.Asked(1, longName.c_str(), 1);
	EXPECT_FALSE(queries.Answered(1, longName.c_str(), 1));
	EXPECT_FALSE(queries.Answered(1, nullptr, 1));
}

TEST(PendingQueries, WithoutInitNothingIsAnswered)
{
	CPendingQueries queries;
	queries.Asked(1, "cl_lw", 1);
	EXPECT_FALSE(queries.Answered(1, "cl_lw", 1));
	queries.ForgetSlot(1);
}
