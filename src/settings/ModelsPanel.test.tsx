import { act, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { OCRProgress } from '../api';
import { FakeBridgeClient } from '../fakeBridge';
import type { FakeBridgeOptions } from '../fakeBridge';
import { bar, loaded, nav, setup, showcase } from './testUtils';

const OCR_REF = 'hf.co/ggml-org/LightOnOCR-2-1B-GGUF:Q8_0';
const row = (ref: string) => document.querySelector<HTMLElement>(`tr[data-model="${ref}"]`)!;
const panel = () => within(document.querySelector<HTMLElement>('[data-section="models"]')!);
const status = () => panel().getByRole('status');

/** A client whose downloads wait for the test to push frames and end them. */
function heldDownloads(opts: FakeBridgeOptions) {
  const client = new FakeBridgeClient(opts);
  const held: {
    push: (p: OCRProgress) => void;
    finish: () => void;
    fail: (e: Error) => void;
    signal?: AbortSignal;
  }[] = [];
  const download = vi.spyOn(client, 'modelDownload').mockImplementation(
    (ref, onProgress, signal) =>
      new Promise<void>((resolve, reject) => {
        signal?.addEventListener('abort', () =>
          reject(new DOMException('The operation was aborted.', 'AbortError')),
        );
        held.push({
          push: onProgress,
          finish: () => {
            client.installedModels.add(ref);
            resolve();
          },
          fail: reject,
          signal,
        });
      }),
  );
  return { client, held, download };
}

describe('local models', () => {
  it('adds an entry with a live reference preview, refusing duplicates', async () => {
    const { user } = setup(showcase(), { section: 'models' });
    await loaded();
    const url = screen.getByRole('textbox', { name: 'Hugging Face URL or model name' });
    await user.click(url);
    await user.paste('https://huggingface.co/org/qwen-ocr?x=1');
    expect(screen.getByText('hf.co/org/qwen-ocr')).toBeVisible();
    await user.clear(url);
    await user.paste('org/two words');
    expect(screen.getByText('invalid URL')).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Add model' }));
    expect(panel().getByRole('alert')).toHaveTextContent('Enter a model name.');

    await user.clear(url);
    await user.paste('mistral:7b');
    await user.click(screen.getByRole('textbox', { name: 'Display name' }));
    await user.paste('Again');
    await user.click(screen.getByRole('button', { name: 'Add model' }));
    expect(panel().getByRole('alert')).toHaveTextContent('mistral:7b is already in the list.');

    await user.clear(url);
    await user.paste('org/qwen');
    await user.selectOptions(screen.getByRole('combobox', { name: 'Type' }), 'LLM');
    await user.click(screen.getByRole('button', { name: 'Add model' }));
    expect(status()).toHaveTextContent('Added Again. Save to keep.');
    expect(within(row('hf.co/org/qwen')).getByText('Not installed')).toBeVisible();
    expect(url).toHaveValue('');
    expect(screen.getByRole('combobox', { name: 'Type' })).toHaveValue('llm');
    expect(bar()).toHaveTextContent('Unsaved changes');
  });

  it('adding a model keeps the pending edits of other sections', async () => {
    const { user, client } = setup(showcase());
    await loaded();
    await user.click(nav(/Appearance/));
    await user.selectOptions(screen.getByRole('combobox', { name: 'Theme' }), 'carbon');
    await user.click(nav(/Models/));
    await user.type(screen.getByRole('textbox', { name: 'Display name' }), 'Q');
    await user.type(screen.getByRole('textbox', { name: 'Hugging Face URL or model name' }), 'q:1');
    await user.click(screen.getByRole('button', { name: 'Add model' }));
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    expect(client.savedSettings.ui?.theme).toBe('carbon');
    expect(client.savedSettings.models?.map((m) => m.ref)).toContain('q:1');
  });

  it('shows installed and active states, and switches the active model per type', async () => {
    const { user } = setup(showcase({ modelsInstalled: [`${OCR_REF}`, 'mistral:7b:latest'] }), {
      section: 'models',
    });
    await loaded();
    await waitFor(() => expect(within(row(OCR_REF)).getByText('Installed · active')).toBeVisible());
    expect(within(row('llama3.2:1b')).getByText('Not installed')).toBeVisible();
    expect(within(row('mistral:7b')).getByText('Installed')).toBeVisible();
    const useMistral = screen.getByRole('radio', { name: 'use Mistral 7B as the LLM model' });
    const useLlama = screen.getByRole('radio', { name: 'use Llama 3.2 1B as the LLM model' });
    expect(useLlama).toBeChecked();
    await user.click(useMistral);
    expect(useLlama).not.toBeChecked();
    // The OCR choice is its own group.
    expect(screen.getByRole('radio', { name: /as the OCR model/ })).toBeChecked();
    expect(within(row('mistral:7b')).getByText('Installed · active')).toBeVisible();

    // Retyping the active OCR entry leaves no OCR model active, and it is not an active LLM.
    await user.selectOptions(
      screen.getByRole('combobox', { name: 'type of LightOnOCR 2 1B (Q8_0)' }),
      'LLM',
    );
    expect(
      screen.getByRole('radio', { name: 'use LightOnOCR 2 1B (Q8_0) as the LLM model' }),
    ).not.toBeChecked();
    expect(within(row(OCR_REF)).getByText('Installed')).toBeVisible();
  });

  it('streams download progress, refuses a second download meanwhile, and installs on success', async () => {
    const { client, held, download } = heldDownloads(showcase());
    const { user } = setup({}, { section: 'models' }, client);
    await loaded();
    const get = within(row('mistral:7b'));
    await user.click(get.getByRole('button', { name: 'Download' }));
    expect(get.getByText('…')).toBeVisible();
    expect(within(row('llama3.2:1b')).getByRole('button', { name: 'Download' })).toBeDisabled();
    expect(within(row(OCR_REF)).getByRole('button', { name: 'Delete' })).toBeDisabled();

    act(() => held[0]!.push({ status: 'downloading', completed: 25, total: 100, percent: 25 }));
    expect(get.getByRole('progressbar', { name: 'downloading Mistral 7B' })).toHaveAttribute(
      'value',
      '25',
    );
    expect(get.getByText('25%')).toBeVisible();
    await act(async () => held[0]!.finish());
    await waitFor(() => expect(get.getByText('Installed')).toBeVisible());
    expect(status()).toHaveTextContent('mistral:7b downloaded.');
    expect(download).toHaveBeenCalledTimes(1);
  });

  it('never starts a second pull of a model whose download still runs from an earlier visit', async () => {
    const { client, held, download } = heldDownloads(showcase());
    const first = setup({}, { section: 'models' }, client);
    await loaded();
    await first.user.click(within(row('mistral:7b')).getByRole('button', { name: 'Download' }));
    first.unmount();

    const again = setup({}, { section: 'models' }, client);
    await loaded();
    await again.user.click(within(row('mistral:7b')).getByRole('button', { name: 'Download' }));
    expect(panel().getByRole('alert')).toHaveTextContent('mistral:7b is already downloading.');
    expect(download).toHaveBeenCalledTimes(1);
    await act(async () => held[0]!.finish());
  });

  it.each([
    ['Cancel', 'mistral:7b download cancelled.'],
    ['a stream error', 'pull failed: manifest unknown'],
  ])('after %s the entry is not installed and the message says why', async (how, text) => {
    const { client, held } = heldDownloads(showcase());
    const { user } = setup({}, { section: 'models' }, client);
    await loaded();
    const get = within(row('mistral:7b'));
    await user.click(get.getByRole('button', { name: 'Download' }));
    if (how === 'Cancel') await user.click(get.getByRole('button', { name: 'Cancel' }));
    else await act(async () => held[0]!.fail(new Error(text)));
    expect(await panel().findByRole('alert')).toHaveTextContent(text);
    expect(get.getByText('Not installed')).toBeVisible();
    expect(get.getByRole('button', { name: 'Download' })).toBeEnabled();
  });

  it('the demo pull honours an abort after its last frame: nothing is installed', async () => {
    const client = new FakeBridgeClient({ modelPaceMs: 1 });
    const ac = new AbortController();
    const done = client.modelDownload('x', (p) => p.percent === 100 && ac.abort(), ac.signal);
    await expect(done).rejects.toMatchObject({ name: 'AbortError' });
    expect((await client.modelsInstalled()).models).toEqual([]);
  });

  it('deletes only on the second click, and Keep leaves the model', async () => {
    const { user, client } = setup(showcase(), { section: 'models' });
    await loaded();
    const get = within(row(OCR_REF));
    await waitFor(() => expect(get.getByRole('button', { name: 'Delete' })).toBeVisible());
    await user.click(get.getByRole('button', { name: 'Delete' }));
    await user.click(get.getByRole('button', { name: 'Keep' }));
    expect(get.getByText('Installed · active')).toBeVisible();
    expect(client.installedModels.has(OCR_REF)).toBe(true);

    await user.click(get.getByRole('button', { name: 'Delete' }));
    await user.click(get.getByRole('button', { name: 'Confirm delete' }));
    await waitFor(() => expect(status()).toHaveTextContent(`${OCR_REF} removed.`));
    expect(document.querySelector(`tr[data-model="${OCR_REF}"]`)).toBeNull();
    expect(client.installedModels.has(OCR_REF)).toBe(false);
    // A draft: Discard brings the entry back, now not installed.
    await user.click(screen.getByRole('button', { name: 'Discard' }));
    expect(within(row(OCR_REF)).getByText('Not installed')).toBeVisible();
  });

  it('keeps the entry when the runtime refuses the delete, and notes a missing runtime', async () => {
    const { user } = setup(showcase({ modelDeleteError: 'model in use', modelsAvailable: false }), {
      section: 'models',
    });
    await loaded();
    expect(
      await screen.findByText(
        'Ollama is not bundled in this build — model downloads are unavailable.',
      ),
    ).toBeVisible();
    const get = within(row(OCR_REF));
    await user.click(get.getByRole('button', { name: 'Delete' }));
    await user.click(get.getByRole('button', { name: 'Confirm delete' }));
    expect(await panel().findByRole('alert')).toHaveTextContent('model in use');
    expect(get.getByText('Installed · active')).toBeVisible();
    expect(bar()).toHaveTextContent('No pending changes');
  });
});
