// AlgorithmRegistry: the names of the graphs the system can build, and their factory.
//
// The algorithm manager makes one registry in its constructor and keeps it for its life; it
// lists the names when asked for the available algorithms and asks for a new graph whenever
// an algorithm is selected. Names are compared as byte strings, case-sensitive.
//
// The registry is the manager's graph factory. RegisterH6KAlgorithms makes it the default
// factory of VXAlgorithmManager::Create; whoever makes managers (the render tool, tests,
// the product's entry point) calls it once. Nothing registers itself on being linked.
//
// Threads: the controlling thread (the manager's caller), never while a graph streams.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/VXAlgorithmManager.h"

class AlgorithmRegistry final : public VXAlgorithmFactory
{
public:
    // Enters "H6KAlgorithm44100" and "H6KAlgorithm88200".
    AlgorithmRegistry();
    ~AlgorithmRegistry() override;
    AlgorithmRegistry(const AlgorithmRegistry&) = delete;
    AlgorithmRegistry& operator=(const AlgorithmRegistry&) = delete;

    // Appends every registered name in ascending byte order, without clearing the list.
    void GetAlgorithmNames(std::vector<std::string>& names) override;

    // A new, complete graph on the heap, owned by the caller (deleted through its virtual
    // destructor). An unknown name, or one in other letter case, throws "The specified
    // Algorithm does not exist.". A failing graph constructor frees the graph and passes its
    // text on.
    AlgorithmBase* CreateAlgorithm(const std::string& name) override;

private:
    std::map<std::string, int32_t> m_Algorithms; // the value is never read
};

// Makes AlgorithmRegistry the factory of every manager made by VXAlgorithmManager::Create
// from now on. Controlling thread, before the first Create.
void RegisterH6KAlgorithms();
