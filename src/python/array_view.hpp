// A NumPy array over an olgui array, without a copy: it keeps `owner`,
// the Python object that holds the array, alive for as long as it lives,
// and cannot be written through, as the results it shows are final.
#pragma once

#include "toolbox/array.hpp"

#include <pybind11/numpy.h>

#include <cstddef>
#include <vector>

namespace olgui::python {

template <class T, std::size_t R>
pybind11::array array_view(const Array<T, R>& a, pybind11::handle owner) {
    const View<const T, R> v = a.view();
    std::vector<pybind11::ssize_t> shape(R), strides(R);
    for (std::size_t d = 0; d < R; ++d) {
        shape[d] = v.extent(d);
        strides[d] = static_cast<pybind11::ssize_t>(v.stride(d) * sizeof(T));
    }
    pybind11::array out(pybind11::dtype::of<T>(), shape, strides, v.data(), owner);
    out.attr("flags").attr("writeable") = false;
    return out;
}

} // namespace olgui::python
