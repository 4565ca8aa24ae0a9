/*
 * Lets the algorithm manager get the two H6K graphs by name: RegisterH6KAlgorithms installs the
 * factory function, and each registry it makes lists the names and builds the graph asked for.
 */
#include "reverb/graphs/AlgorithmRegistry.h"

#include "engine/VXErrorTexts.h"
#include "reverb/graphs/H6KAlgorithm.h"

namespace
{

VXAlgorithmFactory* MakeAlgorithmRegistry()
{
    return new AlgorithmRegistry;
}
} // namespace

void RegisterH6KAlgorithms()
{
    VXAlgorithmManager::SetDefaultFactory(&MakeAlgorithmRegistry);
}

AlgorithmRegistry::AlgorithmRegistry()
{
    m_Algorithms[h6k::k44100.name] = 0;
    m_Algorithms[h6k::k88200.name] = 0;
}

AlgorithmRegistry::~AlgorithmRegistry() = default;

void AlgorithmRegistry::GetAlgorithmNames(std::vector<std::string>& names)
{
    for (const auto& entry : m_Algorithms)
        names.push_back(entry.first);
}

AlgorithmBase* AlgorithmRegistry::CreateAlgorithm(const std::string& name)
{
    if (m_Algorithms.find(name) == m_Algorithms.end())
        throw VXErr::kNoSuchAlgorithm;
    if (name == h6k::k44100.name)
        return new H6KAlgorithm44100;
    if (name == h6k::k88200.name)
        return new H6KAlgorithm88200;
    // Reached only by a name that is in the map but has no branch above.
    return nullptr;
}
