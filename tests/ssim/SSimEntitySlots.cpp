// The stand-in game's entity class puts the methods a plugin calls or hooks
// by number in the game build's slots.

#include "VtableSlots.h"
#include "SrcStandinEntity.h"

#include <gtest/gtest.h>

TEST(SSimEntitySlots, GameBuildSlots)
{
	EXPECT_EQ(SlotOf(&CSrcEntity::GetCollideable), 4);
	EXPECT_EQ(SlotOf(&CSrcEntity::GetBaseEntity), 6);
	EXPECT_EQ(SlotOf(&CSrcEntity::SetTransmit), SRC_ENT_SLOT_SETTRANSMIT);
	EXPECT_EQ(SlotOf(&CSrcEntity::EyePosition), SRC_ENT_SLOT_EYEPOSITION);
	EXPECT_EQ(SlotOf(&CSrcNetworkProperty::GetBaseEntity), 7);
	EXPECT_EQ(SlotOf(&CSrcCollideable::OBBMins), 1);
	EXPECT_EQ(SlotOf(&CSrcCollideable::OBBMaxs), 2);
}
