// One-based, column-major arrays: the first index varies fastest, as in the
// model's tables. `View` borrows storage, `Array` owns it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#ifdef OLGUI_BOUNDS_CHECK
#include <cstdio>
#endif

namespace olgui {

// Extents, strides and size are set when a view is made, so an access costs only a sum of
// products. Copying a view copies the pointer, not the elements, and a const view still gives
// writable elements unless T itself is const.
template <class T, std::size_t R> class View {
  public:
    using Extents = std::array<int32_t, R>;

    View() = default;
    View(T* data, Extents extents) : data_(data), ext_(extents) {
        std::ptrdiff_t s = 1;
        // Each stride is the product of the extents before it: extents 3, 4, 2 give strides 1, 3,
        // 12 and size 24. An extent of zero or less makes the later strides and the size 0, while
        // ext_ keeps the value as given.
        for (std::size_t d = 0; d < R; ++d) {
            stride_[d] = s;
            s *= ext_[d] > 0 ? ext_[d] : 0;
        }
        size_ = s;
    }

    // A view of writable elements is also a read-only view of them.
    template <class U, class = std::enable_if_t<std::is_same_v<const U, T> && !std::is_const_v<U>>>
    View(const View<U, R>& o) : data_(o.data()), size_(o.size()) {
        for (std::size_t d = 0; d < R; ++d) {
            ext_[d] = o.extent(d);
            stride_[d] = o.stride(d);
        }
    }

    template <class... I> T& operator()(I... idx) const {
        static_assert(sizeof...(I) == R, "wrong number of indices");
        return data_[offset({static_cast<int32_t>(idx)...})];
    }

    // Zero-based linear position of a one-based index tuple.
    std::ptrdiff_t offset(const std::array<int32_t, R>& idx) const {
#ifdef OLGUI_BOUNDS_CHECK
        // Without OLGUI_BOUNDS_CHECK this loop is not compiled in, and the caller must keep each
        // index within 1..extent.
        for (std::size_t d = 0; d < R; ++d)
            if (idx[d] < 1 || idx[d] > ext_[d]) {
                std::fprintf(stderr, "index %d out of range 1..%d in dimension %zu\n", idx[d],
                             ext_[d], d + 1);
                std::abort();
            }
#endif
        return offset_of(idx, std::make_index_sequence<R>{});
    }
    int32_t extent(std::size_t d) const {
        return ext_[d];
    }
    std::ptrdiff_t stride(std::size_t d) const {
        return stride_[d];
    }
    std::ptrdiff_t size() const {
        return size_;
    }
    T* data() const {
        return data_;
    }
    T* begin() const {
        return data_;
    }
    T* end() const {
        return data_ + size_;
    }

  private:
    // Unrolled, as this is the innermost arithmetic of every array access.
    template <std::size_t... D>
    std::ptrdiff_t offset_of(const std::array<int32_t, R>& idx, std::index_sequence<D...>) const {
        // With extents 3, 4 the index (2, 3) gives 1 * 1 + 2 * 3 = 7. The cast comes before the
        // multiplication so that the product is formed in ptrdiff_t, not in 32 bits.
        return ((static_cast<std::ptrdiff_t>(idx[D] - 1) * stride_[D]) + ...);
    }

    T* data_ = nullptr;
    Extents ext_{};
    std::array<std::ptrdiff_t, R> stride_{};
    std::ptrdiff_t size_ = 0;
};

template <class T> using Vec = View<T, 1>;
template <class T> using Mat = View<T, 2>;

template <class T, std::size_t R> class Array {
  public:
    using Extents = typename View<T, R>::Extents;

    Array() = default;
    explicit Array(Extents extents, T fill = T{}) { resize(extents, fill); }
    // A memberwise copy would leave view_ pointing into the other array's storage, so it is
    // rebuilt on the new store_.
    Array(const Array& o) : store_(o.store_), view_(store_.data(), o.extents()) {}
    // Moving the vector hands over its buffer, so the pointer copied with view_ stays right for
    // the new owner.
    Array(Array&&) noexcept = default;
    Array& operator=(const Array& o) {
        if (this != &o) {
            store_ = o.store_;
            view_ = View<T, R>(store_.data(), o.extents());
        }
        return *this;
    }
    Array& operator=(Array&&) noexcept = default;

    // Number of elements of an array with these extents, without overflow:
    // negative extents count as 0; returns -1 beyond the address space.
    static std::ptrdiff_t count(Extents extents) {
        std::ptrdiff_t n = 1;
        for (auto e : extents) {
            if (e <= 0) return 0;
            // Dividing keeps the test itself from overflowing; e is at least 1 here.
            if (n > PTRDIFF_MAX / e) return -1;
            n *= e;
        }
        return n;
    }

    // Throws std::bad_alloc when the memory cannot be had.
    void resize(Extents extents, T fill = T{}) {
        const std::ptrdiff_t n = count(extents);
        // assign would report a size above max_size as std::length_error; this test makes it
        // std::bad_alloc like any other shortage.
        if (n < 0 || static_cast<std::size_t>(n) > store_.max_size()) throw std::bad_alloc();
        store_.assign(static_cast<std::size_t>(n), fill);
        // assign may have moved the buffer, so the view is made anew. The old contents are
        // overwritten, and views copied out earlier must be taken again.
        view_ = View<T, R>(store_.data(), extents);
    }

    Extents extents() const {
        Extents e;
        for (std::size_t d = 0; d < R; ++d) e[d] = view_.extent(d);
        return e;
    }

    void fill(T value) {
        for (auto& x : store_) x = value;
    }

    template <class... I> T& operator()(I... idx) { return view_(idx...); }
    template <class... I> const T& operator()(I... idx) const { return view_(idx...); }

    // Returns a reference to the member, so it follows a later resize; a copy of it does not.
    const View<T, R>& view() { return view_; }
    View<const T, R> view() const { return view_; } // its strides as they are
    int32_t extent(std::size_t d) const { return view_.extent(d); }
    std::ptrdiff_t size() const { return view_.size(); }
    T* data() { return store_.data(); }
    const T* data() const { return store_.data(); }
    T* begin() { return store_.data(); }
    T* end() { return store_.data() + store_.size(); }
    const T* begin() const { return store_.data(); }
    const T* end() const { return store_.data() + store_.size(); }

  private:
    // Must stay declared before view_, because the copy constructor reads store_.data() while
    // initialising view_.
    std::vector<T> store_;
    View<T, R> view_;
};

} // namespace olgui
