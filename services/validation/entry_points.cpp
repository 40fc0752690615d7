/*
 * Provides the service object through which the host uses this library. Starting it registers the
 * classes, adds the event handlers and creates the view base table; ending it removes the handlers
 * and drops the table. Classes and handlers are listed in constant tables, so a new one needs only
 * an entry there.
 */
#include "interfaces/service_object.h"
#include "services/validation/answers_lookup.h"
#include "services/validation/branch_list.h"
#include "services/validation/solve_controller.h"
#include "services/validation/structure_sync.h"
#include "services/validation/view_base_table.h"
#include "services/validation/view_structure.h"

#include <array>
#include <optional>

namespace tessara::validation {
namespace {

struct RegisteredClass {
    ClassId classId;
    ClassCreator creator;
    std::int32_t version;
};

// The branch state is registered with the same constant that its load takes as the highest version
// it can read, so the two numbers cannot drift apart.
constexpr std::array kClasses{
    RegisteredClass{ClassId::BranchState, creatorOf<FABranchState>, FABranchState::kVersion},
    RegisteredClass{ClassId::ViewStructure, creatorOf<TSViewStructure>, TSViewStructure::kVersion},
    RegisteredClass{ClassId::ViewBase, createViewBase, 1},
    RegisteredClass{ClassId::HierarchyUpdate, creatorOf<TSHierarchyUpdate>, 1},
    RegisteredClass{ClassId::AnswersLookup, creatorOf<TSAnswersLookup>, 1},
    RegisteredClass{ClassId::SolveController, creatorOf<TSDefaultFAController>, 1},
};

// Removal passes the same kind and function as adding did, so both work from one entry.
struct Handler {
    EventKind kind;
    EventHandler function;
};

/// Handlers of one kind run in this order.
constexpr std::array kHandlers{
    Handler{EventKind::Object, onTableChange},
    Handler{EventKind::Part, findAnswersPartHandler},
    Handler{EventKind::Object, syncViewStructure},
    Handler{EventKind::Database, onDatabaseLifecycle},
    Handler{EventKind::CurrentDatabase, onDatabaseChanged},
};

class TSValidationService final : public ServiceObject<> {
public:
    TSValidationService() : ServiceObject("TSValidation") {}

    /// The classes stay registered.
    HRESULT OnTerm() override {
        // views_ is filled at the very end of start, so it also tells whether the handlers were
        // added. A second call finds it empty and removes nothing. Handlers leave in the reverse
        // of the order in which they came.
        if (TSEventDispatcher* dispatcher = views_ ? theQel()->getEventDispatcher() : nullptr)
            for (auto handler = kHandlers.rbegin(); handler != kHandlers.rend(); ++handler)
                dispatcher->removeHandler(handler->kind, handler->function);
        views_.reset();
        return S_OK;
    }

private:
    void start(TSQel& qel) override {
        for (const RegisteredClass& each : kClasses)
            qel.getClassRegistry()->registerClass(each.classId, each.creator, each.version);
        for (const Handler& handler : kHandlers)
            qel.getEventDispatcher()->addHandler(handler.kind, handler.function);
        // This stays last, because OnTerm takes a filled views_ as the sign that the handlers are
        // in place.
        views_.emplace();
    }

    std::optional<ViewBaseTable> views_;
};

constexpr ClassRegistration kRegistration{
    .clsid = CLSID_TSValidationService,
    .description = "TSValidationService Class",
    .progId = "TSValidationService.TSValidationService.1",
    .versionIndependentProgId = "TSValidationService.TSValidationService",
    .typeLibrary = {makeGuid("D79D7823-BCAC-11D0-A185-08003620D102"), "TSVALIDATIONLib"},
};

} // namespace
} // namespace tessara::validation

// The registration data sits in an unnamed namespace, so this line has to stay in the same source
// file.
TS_SERVER_ENTRY_POINTS(tessara::validation::TSValidationService, tessara::validation::kRegistration)
