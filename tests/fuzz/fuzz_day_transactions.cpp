// Answers to the pull of the day's transactions.
#include "answer_fuzz.h"
SELVANE_FUZZ_TARGET(selvane::fuzz::Reader::DayTransactions)
