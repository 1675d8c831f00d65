"""The results document's arrays as pandas tables; pandas is imported on
the first table asked for, so that `import olgui` stays quick."""

WORKING_AGES = 40
STATES = 5


def _pandas():
    import pandas
    return pandas


def profiles(p):
    pd = _pandas()
    ages = len(p["consumption"])
    index = pd.RangeIndex(1, ages + 1, name="age")

    def working(values):
        return list(values) + [float("nan")] * (ages - len(values))

    columns = {
        "consumption": p["consumption"],
        "wealth": p["wealth"],
        "effective_labour": working(p["effective_labour"]),
        "hours": working(p["hours"]),
    }
    for e, hours in enumerate(p["hours_by_state"], 1):
        columns[f"hours_state_{e}"] = working(hours)
    return pd.DataFrame(columns, index=index)


def _run(values, n):
    return [float("nan") if v is None else v for v in values[:n]]


def convergence(c):
    pd = _pandas()
    n = c["iterations_run"]
    columns = {"knew": _run(c["knew"], n), "gap": _run(c["gap"], n)}
    for part, values in c["gaps"].items():
        columns[f"gap_{part}"] = _run(values, n)
    columns["goods_market"] = _run(c["goods_market"], n)
    return pd.DataFrame(columns, index=pd.RangeIndex(1, n + 1, name="iteration"))
