// Answers to the server sign-in.
#include "answer_fuzz.h"
SELVANE_FUZZ_TARGET(selvane::fuzz::Reader::SignInAnswer)
