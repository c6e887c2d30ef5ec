// Included first in each file of the real Metamod:Source: the C and C++
// library headers, before the SDK's min/max macros can reach them.
#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
#include <algorithm>
#include <list>
#include <string>
#include <vector>
#endif
