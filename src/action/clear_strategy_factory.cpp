#include "action/clear_strategy_factory.h"

#include "action/all_type_strategy.h"
#include "action/other_type_strategy.h"
#include "action/self_type_strategy.h"

std::unique_ptr<ClearStrategy> ClearStrategyFactory::getStrategy(FClearAllEnum type) {
    // fromCode throws for a value that was forced into the type from an unchecked code.
    switch (FClearAllEnum::fromCode(type.code())) {
        case FClearAllEnum::allType:
            return std::make_unique<AllTypeStrategy>();
        case FClearAllEnum::selfType:
            return std::make_unique<SelfTypeStrategy>();
        case FClearAllEnum::otherType:
            break;
    }
    return std::make_unique<OtherTypeStrategy>();
}
