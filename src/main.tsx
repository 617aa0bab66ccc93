import { useEffect, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles/index.css';
import type { Client } from './api';
import App from './App';
import { markMounted, showBootFailure, watchBoot } from './frame/bootCheck';
import { readPageFlags } from './frame/developerMode';
import { Splash } from './frame/Splash';
import { hasNativeBridge } from './native';

// The theme was applied before the first paint by the inline script of index.html.

// Inside the desktop shell the boot splash always turns, whatever the motion preference:
// it is the only sign that the shell is still bringing the bridge up.
if (readPageFlags(location.search).desktop || hasNativeBridge())
  document.documentElement.dataset.shell = 'desktop';

function Mounted({ children }: { children: ReactNode }) {
  useEffect(() => markMounted(), []);
  return children;
}

/** The page's one client, chosen once at load. */
async function createClient(search: string): Promise<Client> {
  const params = new URLSearchParams(search);
  if (params.has('demo')) {
    const { createDemoClient } = await import('./demoClient');
    return createDemoClient(params);
  }
  // The bridge client loads beside the entry (see the build's preload), not after it.
  const { HttpBridgeClient, resolveBridgeBase } = await import('./api/bridgeClient');
  return new HttpBridgeClient({ base: resolveBridgeBase() });
}

async function boot(): Promise<void> {
  const rootEl = document.getElementById('root');
  if (!rootEl) throw new Error('the page has no #root element');
  const stopWatch = watchBoot(rootEl);
  try {
    const root = createRoot(rootEl);
    root.render(<Splash />);
    const flags = readPageFlags(location.search);
    const client = await createClient(location.search);
    root.render(
      <Mounted>
        <App client={client} flags={flags} />
      </Mounted>,
    );
  } catch (err) {
    stopWatch();
    showBootFailure(rootEl, err);
  }
}

void boot().catch((err: unknown) => {
  const rootEl = document.getElementById('root') ?? document.body;
  showBootFailure(rootEl, err);
});
