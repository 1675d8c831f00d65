"""The arrays of a steady state are views of its results, not copies, read
only, laid out as documented, and valid for as long as they live."""

import gc

import numpy as np
import pytest

import olgui
from conftest import SMALL, scenario


@pytest.fixture
def solved(tmp_path):
    return olgui.Economy.from_folder(scenario(tmp_path, source=SMALL)).solve(iterations=3,
                                                                             threads=2)


ARRAYS = ["distribution", "value", "consumption", "savings_index", "hours", "asset_grid",
          "labour_grid"]


@pytest.mark.parametrize("name", ARRAYS)
def test_an_array_is_a_read_only_view(solved, name):
    first, second = getattr(solved, name), getattr(solved, name)
    assert np.shares_memory(first, second)
    assert not first.flags.writeable and not first.flags.owndata
    with pytest.raises(ValueError):
        first.flat[0] = 1


def test_the_axes_are_asset_labour_state_age(solved):
    p = solved.economy.parameters
    d = solved.distribution
    assert d.shape == (p["nk"], p["nl"], 5, 60)
    doc = solved._doc()["distributions"]
    assert np.allclose(d.sum(axis=(1, 2, 3)), doc["assets"]["mass"], rtol=1e-12, atol=1e-15)
    assert list(solved.asset_grid) == pytest.approx(doc["assets"]["grid"], rel=1e-7)
    # The retired, at ages 41 to 60, work no hours.
    assert not solved.hours[:, :, :, 40:].any()


def test_an_array_outlives_the_steady_state_and_its_economy(tmp_path):
    economy = olgui.Economy.from_folder(scenario(tmp_path, source=SMALL))
    solved = economy.solve(iterations=2, threads=2)
    arrays = {name: getattr(solved, name) for name in ARRAYS}
    copies = {name: a.copy() for name, a in arrays.items()}
    del solved, economy
    gc.collect()
    # Memory freed under them would now hold other numbers.
    junk = [np.full(a.shape, 7, a.dtype) for a in copies.values()]
    for name, a in arrays.items():
        assert np.array_equal(a, copies[name]), name
    del junk
