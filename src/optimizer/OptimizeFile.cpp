#include "OptimizeFile.h"
