#include "host/renderer/picture.h"
