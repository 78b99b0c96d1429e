#include "toolkit/icondecoder.h"
