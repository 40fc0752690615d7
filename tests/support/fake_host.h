// A host model put together by hand: curves and surfaces from formulas, and entities wired up one use at a time.
#pragma once

#include "interfaces/host_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tessara::testing {

class FakePoint final : public QelPointGeom {
public:
    explicit FakePoint(const Xyz& position) : position_(position) {}
    Xyz position() const override { return position_; }

private:
    Xyz position_;
};

/// What the fake curves and surfaces share to measure and to search; slow and plain on purpose.
namespace fake_search {

inline double distance(const Xyz& a, const Xyz& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

/// Where `cost` is least in [low, high]: the best of an even scan, then narrowed by thirds.
inline double minimise(const std::function<double(double)>& cost, double low, double high) {
    constexpr int kScanSteps = 48;
    constexpr int kNarrowings = 64;
    const double step = (high - low) / kScanSteps;
    const auto narrow = [&](double a, double b) {
        for (int i = 0; i < kNarrowings; ++i) {
            const double left = a + (b - a) / 3, right = b - (b - a) / 3;
            cost(left) < cost(right) ? b = right : a = left;
        }
        return 0.5 * (a + b);
    };
    double best = low, least = cost(low);
    for (int i = 1; i <= kScanSteps; ++i) {
        const double x = std::min(low + i * step, high);
        if (const double value = cost(x); value < least) {
            best = x;
            least = value;
        }
    }
    if (best - step > low && best + step < high)
        return narrow(best - step, best + step);
    // At a seam both ends are equally good in the scan, and the minimum may lie beside either.
    const double atLow = narrow(low, low + 2 * step), atHigh = narrow(high - 2 * step, high);
    return cost(atHigh) < cost(atLow) ? atHigh : atLow;
}

} // namespace fake_search

/// A curve given by a formula. `project` searches the whole range and notes the guess it was handed.
class FakeCurve final : public QelCurveGeom {
public:
    using Formula = std::function<Xyz(double t)>;
    FakeCurve(Formula formula, double t0, double t1) : formula_(std::move(formula)), range_{t0, t1} {}

    Range range() const override { return range_; }
    Xyz point(double t) const override { return formula_(t); }
    Projection project(const Xyz& target, double guess) const override {
        lastGuess = guess;
        const auto gap = [&](double t) { return fake_search::distance(point(t), target); };
        const double t = fake_search::minimise(gap, range_.t0, range_.t1);
        return {t, point(t)};
    }
    /// Two polylines, extrapolated to a vanishing chord.
    double length(double ta, double tb) const override {
        return (4 * polyline(ta, tb, 1024) - polyline(ta, tb, 512)) / 3;
    }

    mutable double lastGuess = 0.0;

private:
    double polyline(double ta, double tb, int chords) const {
        const auto at = [&](int i) { return point(ta + (tb - ta) * i / chords); };
        double sum = 0.0;
        for (int i = 0; i < chords; ++i)
            sum += fake_search::distance(at(i), at(i + 1));
        return sum;
    }

    Formula formula_;
    Range range_;
};

/// A surface given by a formula; its normal is the unit vector along Su x Sv. `project` searches the whole box and
/// notes the guess it was handed.
class FakeSurface final : public QelSurfaceGeom {
public:
    using Formula = std::function<Xyz(double u, double v)>;
    FakeSurface(Formula formula, const ParameterBox& box) : formula_(std::move(formula)), box_(box) {}

    ParameterBox parameterBox() const override { return box_; }
    Xyz point(double u, double v) const override { return formula_(u, v); }
    Xyz normal(double u, double v) const override {
        constexpr double kStep = 1e-5;
        const auto chord = [&](double du, double dv) {
            const Xyz from = point(u - du, v - dv), to = point(u + du, v + dv);
            return Xyz{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        };
        const Xyz a = chord(kStep, 0), b = chord(0, kStep);
        const Xyz n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const double size = fake_search::distance(n, {});
        return {n[0] / size, n[1] / size, n[2] / size};
    }
    Projection project(const Xyz& target, Uv guess) const override {
        lastGuess = guess;
        const auto gap = [&](double u, double v) { return fake_search::distance(point(u, v), target); };
        const auto bestV = [&](double u) {
            return fake_search::minimise([&](double v) { return gap(u, v); }, box_.vMin, box_.vMax);
        };
        const double u = fake_search::minimise([&](double x) { return gap(x, bestV(x)); }, box_.uMin, box_.uMax);
        const double v = bestV(u);
        return {{u, v}, point(u, v)};
    }

    mutable Uv lastGuess;

private:
    Formula formula_;
    ParameterBox box_;
};

/// Any kind of entity. It must stay where it is once uses point at it.
class FakeEntity final : public QelEntity {
public:
    FakeEntity(Topoid id, GeomType type) : id_(id), type_(type) {}
    FakeEntity(const FakeEntity&) = delete;

    /// Appends `used` to this entity's boundary.
    FakeEntity& use(FakeEntity& used, bool sense = true) {
        Use* previous = uses_.empty() ? nullptr : &uses_.back();
        Use& added = uses_.emplace_back(*this, used, sense);
        if (previous)
            previous->down = &added;
        (used.lastUp_ ? used.lastUp_->up : used.firstUp_) = &added;
        used.lastUp_ = &added;
        return *this;
    }
    template <class Geometry>
    FakeEntity& setGeometry(Geometry geometry) {
        geometry_ = std::make_unique<Geometry>(std::move(geometry));
        return *this;
    }
    template <class Data>
    FakeEntity& setData(Data data) {
        data_ = std::make_unique<Data>(std::move(data));
        return *this;
    }
    FakeEntity& setSameSense(bool sameSense) {
        sameSense_ = sameSense;
        return *this;
    }
    FakeEntity& setClosure(Closure closure) {
        closure_ = closure;
        return *this;
    }

    const QelUse* firstDownUse() const override { return uses_.empty() ? nullptr : &uses_.front(); }
    const QelUse* firstUpUse() const override { return firstUp_; }
    int dimension() const override { return topoidDimension(id_); }
    Topoid id() const override { return id_; }
    GeomType geomType() const override { return type_; }
    Closure closure() const override { return closure_; }
    const QelGeometry* geometry() const override { return geometry_.get(); }
    const QelAnalyticData* analyticData() const override { return data_.get(); }
    bool sameSense() const override { return sameSense_; }

private:
    struct Use final : QelUse {
        Use(const QelEntity& by, const QelEntity& of, bool same) : from(by), to(of), sameDirection(same) {}
        const QelEntity& user() const override { return from; }
        const QelEntity& usedEntity() const override { return to; }
        const QelUse* nextDown() const override { return down; }
        const QelUse* nextUp() const override { return up; }
        bool sense() const override { return sameDirection; }

        const QelEntity& from;
        const QelEntity& to;
        bool sameDirection;
        const QelUse* down = nullptr;
        const QelUse* up = nullptr;
    };

    Topoid id_;
    GeomType type_;
    Closure closure_ = Closure::Other;
    bool sameSense_ = true;
    std::unique_ptr<QelGeometry> geometry_;
    std::unique_ptr<QelAnalyticData> data_;
    std::deque<Use> uses_;
    const QelUse* firstUp_ = nullptr;
    Use* lastUp_ = nullptr;
};

/// Owns entities and numbers them from 1 in each dimension.
class FakeHost {
public:
    FakeEntity& entity(int dimension, GeomType type) {
        return entities_.emplace_back(makeTopoid(dimension, ++counts_[dimension]), type);
    }
    FakeEntity& vertex(const Xyz& position) {
        return entity(kVertexDimension, GeomType::Point).setGeometry(FakePoint(position));
    }
    /// An edge on new vertices at `ends`: two for an open edge, one for a closed one.
    FakeEntity& edge(GeomType type, FakeCurve curve, const std::vector<Xyz>& ends) {
        FakeEntity& made = entity(kEdgeDimension, type).setGeometry(std::move(curve));
        for (const Xyz& end : ends)
            made.use(vertex(end));
        return made.setClosure(ends.size() == 1 ? Closure::ClosedCurve : Closure::Other);
    }
    /// A face without a boundary.
    FakeEntity& face(GeomType type, FakeSurface surface) {
        return entity(kFaceDimension, type).setGeometry(std::move(surface));
    }

private:
    std::deque<FakeEntity> entities_;
    std::array<std::uint32_t, 4> counts_{};
};

} // namespace tessara::testing
