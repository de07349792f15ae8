// Answers to the menu pull.
#include "answer_fuzz.h"
SELVANE_FUZZ_TARGET(selvane::fuzz::Reader::Menu)
