// The reference for start_to_prompt.py: a C++ program built like the game
// that prints the game's prompt and waits for a line, nothing else.
#include <iostream>
#include <string>

int main() {
  std::cout << "请输入密码:" << std::flush;
  std::string line;
  std::getline(std::cin, line);
}
