/*
 * Registers the reverb graphs, then their modes, through two registry calls.
 */
#include "ZVBTestProduct.h"

#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/ModeTables.h"

namespace ZVBTestProduct
{

void RegisterGraphs()
{
    RegisterH6KAlgorithms();
    RegisterH6KModes();
}

} // namespace ZVBTestProduct
