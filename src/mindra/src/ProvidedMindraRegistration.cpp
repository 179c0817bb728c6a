#include "GreedyMindra.hpp"
#include "RandomMindra.hpp"

#include "valdro/factory/DynamicFactory.hpp"

namespace {

// Enters the provided AIs in the registry while the library is loaded.
struct ProvidedMindraRegistrar {
    ProvidedMindraRegistrar()
    {
        auto& factory = valdro::factory::DynamicFactory<Mindra>::instance();
        factory.registerType<RandomMindra>("Random (Provided)");
        factory.registerType<GreedyMindra>("Greedy (Provided)");
    }
};

const ProvidedMindraRegistrar registrar;

} // namespace
