// The update notice that the development server shows the demo's launcher, with a Chinese line.
#pragma once

inline constexpr const char* sampleNotice = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
  body { margin: 18px 26px; color: #2c3560; line-height: 1.4 }
  h2 { margin: 0 0 6px; color: #0b8577 }
</style></head><body>
<h2>What is new</h2>
<p>This version of the application brings:</p>
<ul><li><b>Party rooms</b> for up to eight players</li><li>A faster start</li><li>全新的中文界面</li></ul>
</body></html>)";
