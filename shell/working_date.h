// The working date: the day the planner works on, shown by the date view on
// the top line. Today when the program starts; only the date picker changes
// it (tests set it too). The record units date new records with it and read
// its records; the report dialogs take their defaults from it.
#pragma once
#include "datetime/datetime.h"

namespace calvora::shell {

DayNumber WorkingDate();
void SetWorkingDate(DayNumber day);

}  // namespace calvora::shell
