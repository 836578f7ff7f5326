#include <Frame.h>
