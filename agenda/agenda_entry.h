// One line of the agenda: an appointment of a day, or an open thing to do
// with its due date. Texts are CP437, as the records hold them.
#pragma once
#include <string>

#include "datetime/datetime.h"

namespace calvora {

struct AgendaEntry {
  enum class Kind : unsigned char { Appointment, ToDo };
  Kind kind = Kind::Appointment;
  DayNumber date = NoDate;     // the appointment's date; the due date of a thing to do
  DaySeconds start = NoTime;   // appointments only; NoTime when none
  DaySeconds end = NoTime;     // NoTime when none; below start: the next day
  std::string stamp;           // key 1: the record's identity
  std::string topic;           // appointment topic, or the thing to do's item
  std::string location, with, project;

  bool EndsNextDay() const { return end != NoTime && start != NoTime && end < start; }
};

}  // namespace calvora
