/*
 * Hands out one process-wide record, constructed on the first call.
 */
#include "module1.h"

Module1& Module1::global()
{
    static Module1 record;
    return record;
}
