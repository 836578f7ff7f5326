// libFlowtap.so is flowtap_static linked whole; its exported functions are those of Flowtap.h.
#include "Flowtap.h"
