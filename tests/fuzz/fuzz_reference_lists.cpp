// Answers to the pulls of order statuses, payment types and discounts (each pull gets the same body).
#include "answer_fuzz.h"
SELVANE_FUZZ_TARGET(selvane::fuzz::Reader::ReferenceLists)
