#include "CornerSeekerMindra.hpp"

#include "valdro/factory/DynamicFactory.hpp"

namespace {

// Enters the plug-in's AI in the registry while the plug-in is loaded.
struct ExamplePluginRegistrar {
    ExamplePluginRegistrar()
    {
        valdro::factory::DynamicFactory<Mindra>::instance().registerType<CornerSeekerMindra>("Corner Seeker");
    }
};

const ExamplePluginRegistrar registrar;

} // namespace
