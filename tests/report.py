"""The report surname-first writes: one entry per write call, in order."""

TEXTS = [
    t.encode()
    for t in [
        "Исходный список:\n",
        "Зерм Зермович Зермов",
        "\n",
        "Тавлен Тавленович Тавленов",
        "\n",
        "Результат преобразования:\n",
        "Зермов, Зерм Зермович",
        "\n",
        "Тавленов, Тавлен Тавленович",
        "\n",
    ]
]
REPORT = b"".join(TEXTS)
assert len(REPORT) == 262
