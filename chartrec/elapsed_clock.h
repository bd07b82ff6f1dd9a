#pragma once

#include "chartrec/recorder.h"

namespace chartrec {

// Brings the elapsed time up to date, adding one day for every change of date
// seen since the clock date was last set.
void update_elapsed_time(Recorder& r);

// The elapsed time at a time of day of the clock date, in seconds since
// midnight.
float elapsed_time_at(const Recorder& r, float time_of_day);

// Brings the elapsed time up to date and sets the settle deadline one settle
// time after it.
void set_settle_deadline(Recorder& r);

// Returns once the elapsed time has reached the settle deadline; updates the
// elapsed time at least once.
void wait_until_deadline(Recorder& r);

}  // namespace chartrec
