// Answers to the upload of one pending order.
#include "answer_fuzz.h"
SELVANE_FUZZ_TARGET(selvane::fuzz::Reader::UploadAnswer)
