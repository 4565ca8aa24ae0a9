// Every program (and plug-in module) that links the test product with the reverb graphs
// makes algorithm managers through its effect; the graphs and modes are registered before
// the program starts, as a product registers them before it makes its first effect.
#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/ModeTables.h"

namespace
{

const bool g_graphsRegistered = [] {
    RegisterH6KAlgorithms();
    RegisterH6KModes();
    return true;
}();

} // namespace
