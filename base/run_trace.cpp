// The listener of the run's trace points.
#include "base/run_trace.h"

void (*TraceListener)(TracePoint point, uint8_t result);

void Trace(TracePoint point, uint8_t result)
{
    if (TraceListener != nullptr) TraceListener(point, result);
}
