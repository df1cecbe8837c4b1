#pragma once

#include "shared/bloc/bloc_base.h"
#include "shared/bloc/bloc_observer.h"
#include "shared/bloc/event_transformer.h"

#include <QPointer>
#include <QTimer>
#include <concepts>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <typeindex>
#include <unordered_map>

namespace hourlune {

// Events and states say what they are in the log.
template <typename T>
concept Describable = requires(const T &value) {
    { value.toString() } -> std::convertible_to<QString>;
};

// A state container: one immutable state at a time, events as types, one handler per event type.
//
//   class CounterBloc : public Bloc<CounterState> {
//       Q_OBJECT
//       Q_PROPERTY(int count READ count NOTIFY stateChanged)   // QML reads the state ...
//   public:
//       CounterBloc() : Bloc(CounterState{}) { on<Increment>(&CounterBloc::_onIncrement); }
//       Q_INVOKABLE void increment() { add(Increment{}); }      // ... and sends events
//   private:
//       QCoro::Task<> _onIncrement(Increment event, Emitter emit);
//   };
//
// Handlers take the event and the emitter by value (coroutine frames must own what they use).
template <Describable State> class Bloc : public BlocBase {
public:
    using StatePtr = std::shared_ptr<const State>;

private:
    struct Token {
        bool cancelled = false;
    };

public:
    // Handed to a handler; emits only while its handler is the one in force and the
    // container is open.
    class Emitter {
    public:
        void operator()(State next) const {
            if (!isDone())
                m_bloc->emitState(std::move(next));
        }
        bool isDone() const { return !m_bloc || m_bloc->isClosed() || m_token->cancelled; }
        // The container's state now (it may have moved on since the handler started); once the
        // container is gone, the last state it had. A copy, so that no reference outlives a
        // later change.
        State state() const { return **m_current; }

    private:
        friend class Bloc;
        Emitter(Bloc *bloc, std::shared_ptr<Token> token)
            : m_bloc(bloc)
            , m_token(std::move(token))
            , m_current(bloc->m_current) {}
        QPointer<Bloc> m_bloc;
        std::shared_ptr<Token> m_token;
        // Shared with the container, so it outlives it.
        std::shared_ptr<const StatePtr> m_current;
    };

    explicit Bloc(State initial, QObject *parent = nullptr)
        : BlocBase(parent)
        , m_current(std::make_shared<StatePtr>(std::make_shared<const State>(std::move(initial)))) {
    }

    const State &state() const { return **m_current; }
    StatePtr statePtr() const { return *m_current; }

    template <Describable Event> void add(Event event) {
        if (isClosed())
            return;
        notifyEvent(event.toString());
        auto it = m_slots.find(std::type_index(typeid(Event)));
        if (it == m_slots.end()) {
            reportHandlerError(std::make_exception_ptr(std::logic_error(
                "add() was called for an event without a handler in " + name().toStdString())));
            return;
        }
        it->second->take(std::make_shared<Event>(std::move(event)));
    }

    void close() override {
        for (auto &[type, slot] : m_slots)
            slot->stop();
        BlocBase::close();
    }

protected:
    template <typename Event> using AsyncHandler = std::function<QCoro::Task<>(Event, Emitter)>;
    template <typename Event> using SyncHandler = std::function<void(Event, Emitter)>;

    template <typename Event>
    void on(AsyncHandler<Event> handler, EventTransformer transformer = {}) {
        auto slot = std::make_unique<Slot>();
        slot->bloc = this;
        slot->transformer = transformer;
        slot->run = [this, handler](std::shared_ptr<void> event, Emitter emit) {
            runHandler<Event>(this, handler, *std::static_pointer_cast<Event>(event),
                              std::move(emit));
        };
        m_slots[std::type_index(typeid(Event))] = std::move(slot);
    }

    template <typename Event, typename Derived>
    void on(QCoro::Task<> (Derived::*handler)(Event, Emitter), EventTransformer transformer = {}) {
        auto *self = static_cast<Derived *>(this);
        on<Event>(AsyncHandler<Event>([self, handler](Event event, Emitter emit) {
                      return (self->*handler)(std::move(event), std::move(emit));
                  }),
                  transformer);
    }

    template <typename Event, typename Derived>
    void on(void (Derived::*handler)(Event, Emitter), EventTransformer transformer = {}) {
        auto *self = static_cast<Derived *>(this);
        on<Event>(AsyncHandler<Event>([self, handler](Event event, Emitter emit) -> QCoro::Task<> {
                      (self->*handler)(std::move(event), std::move(emit));
                      co_return;
                  }),
                  transformer);
    }

private:
    struct Slot {
        Bloc *bloc = nullptr;
        EventTransformer transformer;
        std::function<void(std::shared_ptr<void>, Emitter)> run;
        std::shared_ptr<Token> current;
        std::shared_ptr<void> pending;
        std::unique_ptr<QTimer> timer;

        void take(std::shared_ptr<void> event) {
            switch (transformer.kind) {
            case EventTransformer::Kind::Concurrent:
            case EventTransformer::Kind::Restartable:
                start(std::move(event));
                break;
            case EventTransformer::Kind::Debounce:
                pending = std::move(event);
                if (!timer) {
                    timer = std::make_unique<QTimer>();
                    timer->setSingleShot(true);
                    // A coarse timer may fire up to 5 % early: the quiet period is a promise.
                    timer->setTimerType(Qt::PreciseTimer);
                    QObject::connect(timer.get(), &QTimer::timeout, bloc,
                                     [this] { start(std::exchange(pending, nullptr)); });
                }
                timer->start(transformer.delay);
                break;
            }
        }

        void start(std::shared_ptr<void> event) {
            if (!event || bloc->isClosed())
                return;
            if (transformer.kind != EventTransformer::Kind::Concurrent && current)
                current->cancelled = true;
            auto token = std::make_shared<Token>();
            if (transformer.kind != EventTransformer::Kind::Concurrent)
                current = token;
            run(std::move(event), Emitter(bloc, token));
        }

        void stop() {
            if (timer)
                timer->stop();
            pending.reset();
        }
    };

    template <typename Event>
    static QCoro::Task<> runHandler(Bloc *bloc, AsyncHandler<Event> handler, Event event,
                                    Emitter emit) {
        QPointer<Bloc> guard(bloc);
        try {
            auto task = handler(std::move(event), std::move(emit));
            co_await std::move(task);
        } catch (...) {
            if (guard)
                guard->reportHandlerError(std::current_exception());
        }
    }

    void emitState(State next) {
        auto nextPtr = std::make_shared<const State>(std::move(next));
        if (BlocObserver::current())
            notifyChange((*m_current)->toString(), nextPtr->toString());
        *m_current = std::move(nextPtr);
        Q_EMIT stateChanged();
    }

    // The current state, in a box that running handlers' emitters share.
    std::shared_ptr<StatePtr> m_current;
    std::unordered_map<std::type_index, std::unique_ptr<Slot>> m_slots;
};

} // namespace hourlune
