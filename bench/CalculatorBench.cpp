// The expression engine on one 200-character expression of variables, arithmetic and
// sin, exp, sqrt: the tree, the evaluation plan and the stack program against the same
// formula written in C++; parsing; and one key typed into the calculator engine.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "calculator/CalculatorEngine.h"
#include "calculator/lepton/EvaluationPlan.h"
#include "calculator/lepton/Exception.h"
#include "calculator/lepton/ExpressionParser.h"
#include "calculator/lepton/StackProgram.h"

namespace {

const std::string kText =
    "sin(a*1.5+b)*exp(-c/4)+sqrt(a*a+b*b+2.5)*(c-a/3)+exp(sin(b*c)-0.5)*a"
    "+sqrt(b+c+1)/(1+a*a)+sin(c*2)*sin(a+b+c)-exp(a/10)*b+sqrt(c*c+1)*0.25"
    "+sin(a-b)/(2+c*c)-sqrt(a+4)*exp(-b*b)+(a-b)*(b-c)*0.125+sin(sqrt(a+b+3))";

double Native(double a, double b, double c) {
  return std::sin(a * 1.5 + b) * std::exp(-c / 4) + std::sqrt(a * a + b * b + 2.5) * (c - a / 3) +
         std::exp(std::sin(b * c) - 0.5) * a + std::sqrt(b + c + 1) / (1 + a * a) +
         std::sin(c * 2) * std::sin(a + b + c) - std::exp(a / 10) * b + std::sqrt(c * c + 1) * 0.25 +
         std::sin(a - b) / (2 + c * c) - std::sqrt(a + 4) * std::exp(-b * b) + (a - b) * (b - c) * 0.125 +
         std::sin(std::sqrt(a + b + 3));
}

// Inputs that change every iteration, all three, so the compiler can hoist nothing out of
// the C++ function's loop.
struct Inputs {
  double a, b, c;
};
Inputs Input(long long i) {
  const double step = 1e-6 * static_cast<double>(i & 0xFFFF);
  return {0.5 + step, 1.25 - step, 0.75 + 2 * step};
}

void BM_NativeFunction(benchmark::State& state) {
  long long i = 0;
  for (auto _ : state) {
    const Inputs in = Input(++i);
    benchmark::DoNotOptimize(Native(in.a, in.b, in.c));
  }
}
BENCHMARK(BM_NativeFunction);

void BM_EvaluationPlan(benchmark::State& state) {
  Lepton::EvaluationPlan plan = Lepton::ExpressionParser().parse(kText).createPlan();
  double& a = plan.getVariableReference("a");
  double& b = plan.getVariableReference("b");
  double& c = plan.getVariableReference("c");
  long long i = 0;
  for (auto _ : state) {
    const Inputs in = Input(++i);
    a = in.a;
    b = in.b;
    c = in.c;
    benchmark::DoNotOptimize(plan.evaluate());
  }
}
BENCHMARK(BM_EvaluationPlan);

// Evaluates through a variable map whose entries change at every run, as the plan's run does.
template <class Evaluator>
void EvaluateWithMap(benchmark::State& state, const Evaluator& evaluator) {
  Lepton::VariableMap values{{"a", 0.5}, {"b", 1.25}, {"c", 0.75}};
  double& a = values["a"];
  double& b = values["b"];
  double& c = values["c"];
  long long i = 0;
  for (auto _ : state) {
    const Inputs in = Input(++i);
    a = in.a;
    b = in.b;
    c = in.c;
    benchmark::DoNotOptimize(evaluator.evaluate(values));
  }
}

void BM_ParsedExpressionEvaluate(benchmark::State& state) {
  EvaluateWithMap(state, Lepton::ExpressionParser().parse(kText));
}
BENCHMARK(BM_ParsedExpressionEvaluate);

void BM_StackProgram(benchmark::State& state) {
  EvaluateWithMap(state, Lepton::ExpressionParser().parse(kText).createStackProgram());
}
BENCHMARK(BM_StackProgram);

void BM_Parse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Lepton::ExpressionParser().parse(kText));
}
BENCHMARK(BM_Parse);

void BM_ParseAndEvaluate(benchmark::State& state) {
  const Lepton::VariableMap values{{"a", 0.5}, {"b", 1.25}, {"c", 0.75}};
  for (auto _ : state) benchmark::DoNotOptimize(Lepton::ExpressionParser().parse(kText).evaluate(values));
}
BENCHMARK(BM_ParseAndEvaluate);

// One digit typed after the expression: the engine parses the candidate text once.
void BM_EngineAppendToken(benchmark::State& state) {
  CalculatorEngine typed;
  typed.AppendToken(kText, true, false);
  if (typed.GetExpression() != kText) state.SkipWithError("expression not taken");
  for (auto _ : state) {
    CalculatorEngine engine = typed;
    engine.AppendToken("1", true, false);
    benchmark::DoNotOptimize(engine.GetExpression().size());
  }
}
BENCHMARK(BM_EngineAppendToken);

// Hostile texts: each must be answered (a value or an error) in well under 100 ms.
std::string HostileText(int which) {
  const auto repeat = [](const std::string& pattern, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += pattern;
    return text;
  };
  switch (which) {
    case 0: return repeat("7", 1000000);
    case 1: return repeat("x", 1000000);
    case 2: return repeat("+", 1000000);
    case 3: return repeat(" ", 1000000);
    case 4: return repeat("(", 100000) + "2" + repeat(")", 100000);
    case 5: return repeat("-", 1000000) + "2";
    case 6: return repeat("sqrt(", 200000);
    case 7: return repeat("1+", 500000) + "1";
    case 8: return repeat(";", 1000000);
    default: {
      std::string bomb = "v0";
      for (int i = 0; i < 40; ++i) {
        const std::string next = std::to_string(i + 1);
        bomb += "; v";
        bomb += std::to_string(i);
        bomb += "=v" + next + "+v" + next;
      }
      return bomb;
    }
  }
}

void BM_HostileText(benchmark::State& state) {
  const std::string text = HostileText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(Lepton::ExpressionParser().parse(text).evaluate());
    } catch (const Lepton::Exception&) {
    }
  }
}
BENCHMARK(BM_HostileText)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

}  // namespace
