// Finds the coroutine shapes that GCC 12 compiles wrongly (see ui/job.h): a co_await inside a
// conditional expression, and a lambda or a braced list inside a co_await's operand. Each destroys
// objects it never made (the untaken branch's temporaries, a lambda's captures, a braced
// temporary), which shows as heap corruption once optimised.
//
// A small tokenizer, not a parser: comments, string and character literals and preprocessor lines
// are skipped, brackets are matched, and each co_await is judged by the tokens around it at its own
// bracket level.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel::shapes {

struct Finding {
    int line = 0;
    QString shape;  // "conditional", "lambda", "braced list"
};

std::vector<Finding> findRiskyShapes(const QString& source);

}  // namespace quorvel::shapes
